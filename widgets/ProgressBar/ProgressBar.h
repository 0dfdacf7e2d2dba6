// XvorlProgressBar: a Motif primitive that shows an optional label above a
// sunken bar with a centred percentage and a filled portion.  It has no
// actions, translations or callbacks; it is driven through its resources
// alone, and setting currentValue is the update operation, drawn
// incrementally (only the newly covered strip and, at steps of
// reportEveryPercent, the percentage text).
#pragma once

#include <X11/Intrinsic.h>
#include <Xm/Xm.h>

extern WidgetClass xvorlProgressBarWidgetClass;

typedef struct _XvorlProgressBarClassRec* XvorlProgressBarWidgetClass;
typedef struct _XvorlProgressBarRec* XvorlProgressBarWidget;

// Resources (with Motif's XmNtraversalOn, XmNhighlightThickness,
// XmNmarginWidth, XmNmarginHeight, XmNfontList and XmNlabelString).
#define XvorlNminValue ((char*)"minValue")
#define XvorlCMinValue ((char*)"MinValue")
#define XvorlNmaxValue ((char*)"maxValue")
#define XvorlNcurrentValue ((char*)"currentValue")
#define XvorlCCurrentValue ((char*)"CurrentValue")
#define XvorlNreportEveryPercent ((char*)"reportEveryPercent")
#define XvorlCReportEveryPercent ((char*)"ReportEveryPercent")
#define XvorlNupdateDirection ((char*)"updateDirection")
#define XvorlCUpdateDirection ((char*)"UpdateDirection")
#define XvorlNpercentOnly ((char*)"percentOnly")
#define XvorlCPercentOnly ((char*)"PercentOnly")
