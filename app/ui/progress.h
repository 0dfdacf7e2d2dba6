// The progress dialog, driven by the library's progress reports.
#pragma once

#include "bdf.h"

void UpdateProgressDialog(BdfCallbackRecord* record, void* client_data);
// Takes the dialog down when an operation ended without its last report.
void HideProgressDialog();
