// Dialogs shared by all editors: shown over the editor they serve.
#include "ui/shared_dialog.h"

#include "ui/place.h"

void SharedDialog::show(EditorId id, const std::function<void()>& fill) {
    editor = id;
    // Placed before it is shown (where it has been up before) and once it
    // is up, for its size of now.
    PlaceOverRaisingWindow(shell, raising, id);
    XtManageChild(child);
    XtPopup(shell, XtGrabNone);
    if (fill) fill();
    PlaceOverRaisingWindow(shell, raising, id);
}

void SharedDialog::place() const { PlaceOverRaisingWindow(shell, raising, editor); }
