#pragma once

#include <initializer_list>

class QWidget;

// Puts the widgets one after the other in the Tab order. A widget that takes
// no focus is passed over: Qt's setTabOrder does nothing for one, and the
// chain would break there.
void SetTabChain(std::initializer_list<QWidget*> chain);
