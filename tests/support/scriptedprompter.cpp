/*
 * Records each prompt, passes it to the test's hook if one is set, then answers questions from a
 * queue, oldest answer first.
 */
#include "scriptedprompter.h"

namespace testsupport {

void ScriptedPrompter::inform(const QString &title, const QString &text)
{
    prompts.append({Prompt::Ok, title, text});
    if (mOnPrompt)
        mOnPrompt(prompts.constLast());
}

bool ScriptedPrompter::askYesNo(const QString &title, const QString &text)
{
    prompts.append({Prompt::YesNo, title, text});
    if (mOnPrompt)
        mOnPrompt(prompts.constLast());
    // Checked after the hook has run, so an answer queued there still serves this question.
    if (mAnswers.empty()) {
        ++unscriptedQuestions;
        return false;
    }
    const bool yes = mAnswers.front();
    mAnswers.pop_front();
    return yes;
}

} // namespace testsupport
