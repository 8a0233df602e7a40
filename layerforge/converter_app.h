// The converter program's start-up sequence and the main window's logic that
// does not touch controls: the program title, the start and end lines, and the
// start of the watcher thread.
//
// All calls on the user-interface thread. Order for a windowed front end:
// ConverterStartup; show the main window; in its initialisation set the caption
// to ProgramTitle and call MainWindowStarted; on Settings run the settings
// dialog; on About show kAboutText; on close call MainWindowClosing and end.
#pragma once

class LogSink;
class StatusLine;

// "Layerforge Converter v1.00 " and the build date ("Jul  9 2002").
const char* ProgramTitle();

// Initialises the MPEG decoder once and loads "Layerforge.cnf" from the home
// folder over the defaults (a missing file or key keeps them). Returns 0.
int ConverterStartup();
// Whether ConverterStartup found a settings file to read.
bool SavedSettingsFound();

// Binds the log list to log and the status line to status, logs the start line
// ("<title> started"), then, when no settings file was found, a line that says
// the defaults are in force, and a line with the settings in force
// (DescribeSettings). The windowed front ends then call StartWatcherThread;
// the command-line front end runs the watcher itself.
void MainWindowStarted(LogSink* log, StatusLine* status);
// Starts WatcherThread on a new thread that is never joined: it ends with the
// process.
void StartWatcherThread();
// Logs the end line ("<title> terminated").
void MainWindowClosing();
