/*
 * Tests QtUiServices' input dialogs by answering the modal dialog they open. AnswerNextDialog
 * queues a zero-delay timer, which fires inside the dialog's own event loop. The timer notes the
 * visible button texts and then accepts the dialog with some text or rejects it. Strings going
 * into and out of QtUiServices are CP1251, hence Utf8ToCp1251. The confirm button must carry the
 * caption passed in, and the cancel button is checked as "Отмена".
 */
#include "platform/qt/qt_ui_services.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "common/cp1251.h"

namespace tavrelo {
namespace {

// One QApplication for the whole process, made on the first call. argc and argv are static because
// QApplication needs them to stay valid for its lifetime.
QApplication& Application() {
    static int argc = 1;
    static char name[] = "qt-ui-services-test";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// The texts of a dialog's visible buttons, sorted (the order on screen is the style's).
struct Answer {
    std::vector<QString> buttons;
};

// Once the next modal dialog is open: notes its buttons, then confirms it with `text` typed in,
// or cancels it when there is none.
void AnswerNextDialog(Answer& answer, const QString* text) {
    // `answer` and `text` are captured by address, so both must outlive the AskText call that runs
    // the dialog. The test has no event loop of its own, so the timer fires only once the dialog's
    // loop runs.
    QTimer::singleShot(0, [&answer, text] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->isVisible()) answer.buttons.push_back(button->text());
        }
        std::sort(answer.buttons.begin(), answer.buttons.end());
        QDialogButtonBox* box = dialog->findChild<QDialogButtonBox*>();
        ASSERT_NE(box, nullptr);
        if (text == nullptr) {
            // Emitting the box's rejected signal ends the dialog as a cancel, which the test
            // expects to give std::nullopt.
            QMetaObject::invokeMethod(box, "rejected");
            return;
        }
        // The dialog is expected to hold a line edit; its text becomes the answer.
        dialog->findChild<QLineEdit*>()->setText(*text);
        QMetaObject::invokeMethod(box, "accepted");
    });
}

TEST(QtUiServicesTest, InputBoxesConfirmWithTheirOwnButtonAndCancelInRussian) {
    Application();
    QtUiServices ui;
    // Both lists are sorted the way AnswerNextDialog sorts the captions, so they compare
    // regardless of screen order.
    const std::vector<QString> find = {QString::fromUtf8("Найти"), QString::fromUtf8("Отмена")};
    const std::vector<QString> go = {QString::fromUtf8("Отмена"), QString::fromUtf8("Перейти")};

    Answer asked;
    const QString typed = QString::fromUtf8("хліб");
    AnswerNextDialog(asked, &typed);
    EXPECT_EQ(ui.AskText(Utf8ToCp1251("Поиск"), Utf8ToCp1251("Найти:"), "", Utf8ToCp1251("Найти")),
              Utf8ToCp1251("хліб"));
    EXPECT_EQ(asked.buttons, find);

    Answer cancelled;
    AnswerNextDialog(cancelled, nullptr);
    // A cancel gives no value but shows the same two buttons.
    EXPECT_EQ(ui.AskText("t", "p", "", Utf8ToCp1251("Найти")), std::nullopt);
    EXPECT_EQ(cancelled.buttons, find);

    Answer chosen;
    const QString number = QStringLiteral("140");
    AnswerNextDialog(chosen, &number);
    const auto answer = ui.AskChoiceAndText(Utf8ToCp1251("Переход к номеру"), Utf8ToCp1251("Номер"),
                                            {"a", "b"}, Utf8ToCp1251("Перейти"));
    ASSERT_TRUE(answer.has_value());
    // The choice was left untouched, so the first item, 0, comes back.
    EXPECT_EQ(answer->item, 0);
    EXPECT_EQ(answer->text, "140");
    EXPECT_EQ(chosen.buttons, go);
}

}  // namespace
}  // namespace tavrelo
