// The report program's main dialog (dialog 101) as a GTK window, built from
// kReportDialogLayout and bound to the dialog logic of report_dialog.h: the
// window only turns widget events into the logic's calls.
//
// User-interface thread only.
#pragma once

#include <gtk/gtk.h>

#include <cstddef>

class GtkDialogControls;
struct GtkLayoutItem;
struct ReportSettings;

// Shows the dialog modally, filled from settings; returns 1 when "Create" ran
// the reports and 0 after "Cancel" or the close box. What the dialog copies
// back into settings is the logic's (ReportDialogCreate, ReportDialogCancel).
int RunReportWindow(ReportSettings* settings);

// The dialog's rows for the dialog builder, in the table's order; returns
// the number written (at most capacity).
size_t ReportLayoutItems(GtkLayoutItem* items, size_t capacity);

// The dialog while RunReportWindow runs, else nullptr (self-tests).
GtkWidget* ReportWindowWidget();
GtkDialogControls* ReportWindowControls();
