// quorvin font library: the in-memory font model and the operations on it.
//
// A whole bitmap font lives in one BdfFont (core/model.h).  Every reader
// produces a BdfFont and every writer consumes one.  The library has no
// display dependency and is used from one thread.
//
// This header gathers the headers of the model, BDF and editing areas for
// users that want all of them; the library's own sources include the
// headers they need.  The foreign formats (formats/), the glyph editing
// model (glyph/), the byte sources (core/io.h) and the server grab (x11/)
// have their own headers.
#pragma once

#include "bdf/hex_sbit.h"
#include "bdf/mapping_comments.h"
#include "bdf/reader.h"
#include "bdf/writer.h"
#include "core/lines.h"
#include "core/model.h"
#include "core/options.h"
#include "core/properties.h"
#include "core/psf_mappings.h"
#include "core/xlfd.h"
#include "edit/cell.h"
#include "edit/glyph_list.h"
#include "edit/glyph_naming.h"
#include "edit/transform.h"
#include "edit/trig.h"
#include "edit/undo.h"
