#pragma once

#include "prompter.h"

#include <QList>
#include <QString>
#include <QTest>

#include <deque>

namespace testsupport {

/** One message or question as the program asked it. */
struct Prompt
{
    enum Kind { Ok, YesNo };
    Kind kind;
    QString title;
    QString text;

    bool operator==(const Prompt &) const = default;
};

/** How a failed comparison shows a prompt. */
inline char *toString(const Prompt &prompt)
{
    return QTest::toString(
            QStringLiteral("%1 \"%2\": %3")
                    .arg(prompt.kind == Prompt::Ok ? "Ok" : "YesNo", prompt.title, prompt.text));
}

/**
 * Answers the program's questions from a script instead of showing boxes, and records every
 * message and question. A question the script has no answer for is recorded and answered No.
 */
class ScriptedPrompter : public ui::Prompter
{
public:
    /** Queues answers for the next questions, true for Yes. */
    void answer(std::initializer_list<bool> answers) { mAnswers.insert(mAnswers.end(), answers); }
    /** Runs before each prompt returns: a test can look at the program while a box is open. */
    void setOnPrompt(std::function<void(const Prompt &)> onPrompt)
    {
        mOnPrompt = std::move(onPrompt);
    }

    void inform(const QString &title, const QString &text) override;
    bool askYesNo(const QString &title, const QString &text) override;

    QList<Prompt> prompts;
    /** Questions asked after the script had run out of answers. */
    int unscriptedQuestions = 0;
    bool scriptUsedUp() const { return mAnswers.empty(); }

private:
    std::deque<bool> mAnswers;
    std::function<void(const Prompt &)> mOnPrompt;
};

} // namespace testsupport
