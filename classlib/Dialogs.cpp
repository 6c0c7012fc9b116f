/*
 * Shows a message box and translates between this library's types, button sets and results and
 * those of MessageBoxA. MessageDlg gives the whole call to MessageDlgHook if one is set; otherwise
 * it builds the flags, takes the title from MessageDlgCaption and maps the answer back.
 */
#include "Dialogs.h"

#include "Application.h"

std::function<int(const std::string& message, TMsgDlgType type, TMsgDlgButtons buttons)> MessageDlgHook;

std::string MessageDlgCaption(TMsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return "Warning";
    case mtError:
        return "Error";
    case mtInformation:
        return "Information";
    case mtConfirmation:
        return "Confirm";
    case mtCustom:
        break;
    }
    return Application->Title();
}

int MessageDlg(const std::string& message, TMsgDlgType type, TMsgDlgButtons buttons)
{
    if (MessageDlgHook)
        return MessageDlgHook(message, type, buttons);
    UINT flags = MB_TASKMODAL | MB_TOPMOST | MB_SETFOREGROUND;
    // Yes and No count only as a pair, and mbCancel then decides between two and three buttons.
    // Without the pair mbCancel brings OK and Cancel, and every other set gives a lone OK.
    if ((buttons & mbYes) && (buttons & mbNo))
        flags |= (buttons & mbCancel) ? MB_YESNOCANCEL : MB_YESNO;
    else if (buttons & mbCancel)
        flags |= MB_OKCANCEL;
    else
        flags |= MB_OK;
    switch (type) {
    case mtWarning:
        flags |= MB_ICONWARNING;
        break;
    case mtError:
        flags |= MB_ICONERROR;
        break;
    case mtInformation:
        flags |= MB_ICONINFORMATION;
        break;
    case mtConfirmation:
        flags |= MB_ICONQUESTION;
        break;
    case mtCustom:
        break;
    }
    // No owner: the system centres the box on the screen; task-modal disables this thread's windows.
    int answer = MessageBoxA(nullptr, message.c_str(), MessageDlgCaption(type).c_str(), flags);
    switch (answer) {
    case IDYES:
        return mrYes;
    case IDNO:
        return mrNo;
    case IDOK:
        return mrOk;
    case IDCANCEL:
        return mrCancel;
    // MessageBoxA returns 0 when it cannot show the box, which ends up here.
    default:
        return mrNone;
    }
}
