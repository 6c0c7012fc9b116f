// The standard message dialog: modal, centred on the screen, captioned after its type, with the
// type's icon and named buttons; it returns the button pressed.
#pragma once

#include <functional>
#include <string>

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn : unsigned { mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8 };
using TMsgDlgButtons = unsigned;
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

// "Warning", "Error", "Information", "Confirm", or the application title for mtCustom.
std::string MessageDlgCaption(TMsgDlgType type);

// Shows the dialog and returns the button pressed; closing it without a button gives mrCancel
// (or mrNo when there is no Cancel button). The buttons offered are Yes/No, Yes/No/Cancel,
// OK/Cancel or OK.
int MessageDlg(const std::string& message, TMsgDlgType type, TMsgDlgButtons buttons);

// For tests: when set, MessageDlg calls it instead of showing the dialog and returns its answer.
extern std::function<int(const std::string& message, TMsgDlgType type, TMsgDlgButtons buttons)>
    MessageDlgHook;
