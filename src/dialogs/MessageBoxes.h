#pragma once

#include <QString>

class QWidget;

namespace orvelle::dialogs {

// The program's title, shown on its simple message boxes and its error box.
inline constexpr const char* kProgramTitle = "Orvelle";

// A simple message box with an OK button, titled with the program's name; waits for OK.
void ShowMessage(QWidget* parent, const QString& text);

// The standard error box: a critical message box titled "Orvelle" with `message`; waits for OK.
void ShowErrorBox(QWidget* parent, const QString& message);

// A question with the buttons OK and Cancel under `caption`; true for OK.
bool AskOkCancel(QWidget* parent, const QString& caption, const QString& text);

// An error-type question with the buttons No and OK; true for any answer but No.
bool AskNoOk(QWidget* parent, const QString& text);

// The answers to the question about unsaved data.
enum class SaveAnswer { Save, Discard, Cancel };

// A question titled "Orvelle" with the buttons Save, Discard and Cancel (Save the default);
// closing the box is Cancel.
SaveAnswer AskSaveDiscardCancel(QWidget* parent, const QString& text);

}  // namespace orvelle::dialogs
