// The glyph operation dialogs: translate, rotate/shear (one dialog for
// both) and embolden.  Each collects its values and hands them to the apply
// function of whoever opened it last, with that opener's client data; a
// font editor offers the choice of selected or all glyphs, a glyph editor
// does not.  There is one dialog of each kind, made on first use.
#pragma once

#include <X11/Intrinsic.h>

#include <cstdint>

enum { OP_TRANSLATE = 1, OP_ROTATE = 2, OP_SHEAR = 3, OP_EMBOLDEN = 4 };

// What the dialog passes to its apply function; the values an operation
// does not use are 0.
struct OperationRecord {
    int op = 0;
    int16_t dx = 0;
    int16_t dy = 0;
    int16_t degrees = 0;
    Boolean all = False;  // "All Glyphs" chosen, else "Selected Glyphs"
};

// Called with the dialog's action button, the opener's client data and the
// record (valid during the call only).
using OperationApply = void (*)(Widget button, XtPointer client_data, OperationRecord* record);

// Each shows its dialog for `apply` and `client_data`, which replace those
// of any earlier opening; `range_choice` makes the two range toggles
// sensitive or not.
void OpenTranslateDialog(OperationApply apply, XtPointer client_data, Boolean range_choice);
void OpenRotateDialog(OperationApply apply, XtPointer client_data, Boolean range_choice);
void OpenShearDialog(OperationApply apply, XtPointer client_data, Boolean range_choice);
void OpenEmboldenDialog(OperationApply apply, XtPointer client_data, Boolean range_choice);

// The limits the dialogs hold their values to before anything is applied:
// a shear leans by a non-zero angle of at most this many degrees either
// way, and a translation moves by a non-zero offset.
constexpr int kMaxShearDegrees = 45;
