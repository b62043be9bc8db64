#include "ui/prompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

class tst_Prompter : public QObject
{
    Q_OBJECT

private slots:
    void boxLooksAsDesigned_data();
    void boxLooksAsDesigned();
    void textIsPlainWithLineBreaks();
    void answers_data();
    void answers();
    void informShowsOneOkButton();

private:
    /** Runs `act` on the message box once it is open and modal. */
    static void whenBoxOpens(std::function<void(QMessageBox *)> act);
};

void tst_Prompter::whenBoxOpens(std::function<void(QMessageBox *)> act)
{
    auto *poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            act(box);
        }
    });
    poll->start();
}

void tst_Prompter::boxLooksAsDesigned_data()
{
    QTest::addColumn<bool>("yesNo");
    QTest::addColumn<QStringList>("buttonTexts");

    QTest::newRow("question") << true << QStringList {"&Ja", "&Nein"};
    QTest::newRow("message") << false << QStringList {"OK"};
}

void tst_Prompter::boxLooksAsDesigned()
{
    QFETCH(bool, yesNo);
    QFETCH(QStringList, buttonTexts);

    const auto buttons = yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok;
    auto box = ui::createMessageBox(nullptr, "Füllen", "Sind sie sicher?", buttons);
    QCOMPARE(box->icon(), QMessageBox::NoIcon);
    QCOMPARE(box->windowTitle(), QString("Füllen"));
    QCOMPARE(box->text(), QString("Sind sie sicher?"));

    QStringList texts;
    for (QAbstractButton *button : box->buttons())
        texts << button->text();
    texts.sort();
    QStringList expected = buttonTexts;
    expected.sort();
    QCOMPARE(texts, expected);

    // The first button is the default one, so Return answers with it.
    QCOMPARE(box->defaultButton()->text(), buttonTexts.first());
    if (yesNo)
        QCOMPARE(box->escapeButton(), box->button(QMessageBox::No));
}

void tst_Prompter::textIsPlainWithLineBreaks()
{
    auto box = ui::createMessageBox(nullptr, "Fehler", "Die Datei <b>x.KVR\rzwei\r\ndrei",
                                    QMessageBox::Ok);
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QCOMPARE(box->text(), QString("Die Datei <b>x.KVR\nzwei\ndrei"));
    box->show();
    const auto labels = box->findChildren<QLabel *>();
    const auto shown = std::find_if(labels.begin(), labels.end(), [](QLabel *label) {
        return label->text().startsWith("Die Datei");
    });
    QVERIFY(shown != labels.end());
    QCOMPARE((*shown)->textFormat(), Qt::PlainText);
}

void tst_Prompter::answers_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("expected");

    QTest::newRow("click Ja") << "yes" << true;
    QTest::newRow("click Nein") << "no" << false;
    QTest::newRow("Return takes the default") << "return" << true;
    QTest::newRow("Esc says no") << "escape" << false;
}

void tst_Prompter::answers()
{
    QFETCH(QString, how);
    QFETCH(bool, expected);

    QString seenTitle;
    whenBoxOpens([&](QMessageBox *box) {
        seenTitle = box->windowTitle();
        if (how == "yes")
            box->button(QMessageBox::Yes)->click();
        else if (how == "no")
            box->button(QMessageBox::No)->click();
        else if (how == "return")
            QTest::keyClick(box, Qt::Key_Return);
        else
            QTest::keyClick(box, Qt::Key_Escape);
    });
    ui::MessageBoxPrompter prompter;
    QCOMPARE(prompter.askYesNo("Ende", "Wollen sie wirklich schon dieses Programm beenden?"),
             expected);
    QCOMPARE(seenTitle, QString("Ende"));
}

void tst_Prompter::informShowsOneOkButton()
{
    QString seenText;
    int buttonCount = -1;
    whenBoxOpens([&](QMessageBox *box) {
        seenText = box->text();
        buttonCount = int(box->buttons().size());
        box->button(QMessageBox::Ok)->click();
    });
    ui::MessageBoxPrompter prompter;
    prompter.inform("Über", "a\r\rb");
    QCOMPARE(seenText, QString("a\n\nb"));
    QCOMPARE(buttonCount, 1);
}

QTEST_MAIN(tst_Prompter)
#include "tst_prompter.moc"
