#pragma once

#include <QString>

// The look of the main window's controls: the dark ground, white bold
// captions, the blue-on-white level edits and the rounded command buttons.
QString MainWindowStyleSheet();
