/*
 * Supplies the main window's look as one Qt style-sheet string, with no inputs and no state. Most
 * rules select widgets by object name (#cxm1, #rzpnl1, #vgscn1, #cxtbsht1, #cxtbsht4, #cbbLostPPM,
 * #cxgrpbx2, #cxgrpbx4), so they rely on the names the window sets with setObjectName while it
 * builds its controls; renaming a widget drops its look with no error. Rules given by type alone,
 * such as QSlider, QDoubleSpinBox, QCheckBox::indicator and QToolTip, reach every widget of that
 * type the sheet is applied to. Images come from the resources under :/artwork/, the prefix
 * ArtworkPixmap also reads.
 */
#include "app/window_style.h"

// QStringLiteral builds the text at compile time, so each call returns the same sheet without
// copying its characters at run time. The focus marks rely on sliders and page check boxes always
// carrying a 1px transparent border, so focus only recolours that border, while the spin boxes and
// command buttons switch to a 2px border. The refused rule matches a spin box whose dynamic
// property refused is true; Qt matches property selectors when the widget is polished, so code
// that changes the property must re-polish the widget for the red frame to appear or clear.
QString MainWindowStyleSheet() {
  return QStringLiteral(R"(
#cxm1 { background: #2A2A2A; color: white; border: none; }
#cxm1 QScrollBar:vertical { background: #222226; width: 12px; margin: 0; }
#cxm1 QScrollBar::handle:vertical { background: #4a4e58; min-height: 20px; border-radius: 4px; margin: 2px; }
#cxm1 QScrollBar::add-line:vertical, #cxm1 QScrollBar::sub-line:vertical { height: 0; }
#cxm1 QScrollBar::add-page:vertical, #cxm1 QScrollBar::sub-page:vertical { background: none; }

#rzpnl1 { background: #231815; }
#vgscn1 { background: #1E1D22; border-radius: 4px; }

#vgscn1 QPushButton {
  color: #eef1f5; border: 1px solid #0b0b0e; border-radius: 3px; padding: 0;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #4b505b, stop:0.5 #383c45, stop:1 #2a2d34);
}
#vgscn1 QPushButton:hover {
  border-color: #19b5c9;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #5a606d, stop:0.5 #444954, stop:1 #30343c);
}
#vgscn1 QPushButton:pressed { background: #1f2228; border-color: #19b5c9; }
#vgscn1 QPushButton:disabled { color: #6b6e76; background: #2a2c31; border-color: #1a1a1e; }

#cxtbsht1 QLabel, #cxtbsht4 QLabel { color: white; background: transparent; }
#cxtbsht1 QCheckBox, #cxtbsht4 QCheckBox { color: white; background: transparent; spacing: 6px; }
#cxtbsht1 QCheckBox:hover, #cxtbsht4 QCheckBox:hover { color: #7fd8ff; }
#cxtbsht1 QCheckBox:disabled, #cxtbsht4 QCheckBox:disabled { color: #7d818a; }
QCheckBox::indicator { width: 13px; height: 13px; border: 1px solid #8d939e; border-radius: 2px; background: #14161b; }
QCheckBox::indicator:hover { border-color: #3a8dff; }
QCheckBox::indicator:checked { background: #19b5c9; border-color: #19b5c9; image: url(:/artwork/check.png); }
QCheckBox::indicator:disabled { border-color: #4a4e57; background: #1c1e23; }
QCheckBox::indicator:checked:disabled { background: #3c5f66; border-color: #3c5f66; }

QSlider::groove:horizontal { height: 4px; background: #474c57; border-radius: 2px; margin: 0 10px; }
QSlider::sub-page:horizontal { height: 4px; background: #19b5c9; border-radius: 2px; margin-left: 10px; }
QSlider::handle:horizontal {
  width: 10px; margin: -7px 0; border-radius: 2px;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f2f4f7, stop:1 #b9bec7);
  border: 1px solid #1b1d22;
}
QSlider::handle:horizontal:hover { background: white; }

#cbbLostPPM { background: black; color: white; border: 1px solid #5c616c; padding: 0 6px; }
#cbbLostPPM::drop-down { border: none; width: 18px; }
#cbbLostPPM::down-arrow { image: url(:/artwork/combo-down.png); width: 9px; height: 6px; }
#cbbLostPPM QAbstractItemView { background: black; color: white; border: 1px solid #5c616c; outline: none; }
#cbbLostPPM QAbstractItemView::item { min-height: 17px; padding: 0 4px; border: none; }
#cbbLostPPM QAbstractItemView::item:hover { background: #1d4f57; color: white; padding: 0 4px; }
#cbbLostPPM QAbstractItemView::item:selected { background: #19b5c9; color: black; padding: 0 4px; }

QDoubleSpinBox { color: blue; background: white; border: 1px solid white; selection-background-color: #19b5c9; }
QDoubleSpinBox:disabled { color: #7f8594; background: #d5d8de; border-color: #d5d8de; }
QDoubleSpinBox::up-button, QDoubleSpinBox::down-button {
  subcontrol-origin: border; width: 14px; border: none; background: #e4e7ec;
}
QDoubleSpinBox::up-button { subcontrol-position: top right; }
QDoubleSpinBox::down-button { subcontrol-position: bottom right; }
QDoubleSpinBox::up-button:hover, QDoubleSpinBox::down-button:hover { background: #cfe9ee; }
QDoubleSpinBox::up-button:disabled, QDoubleSpinBox::down-button:disabled { background: #c9ccd2; }
QDoubleSpinBox::up-arrow { image: url(:/artwork/spin-up.png); width: 8px; height: 5px; }
QDoubleSpinBox::down-arrow { image: url(:/artwork/spin-down.png); width: 8px; height: 5px; }

#cxgrpbx2, #cxgrpbx4 {
  background: transparent; border: 1px solid #6d7380; border-radius: 3px; margin-top: 7px;
}
#cxgrpbx2::title, #cxgrpbx4::title { subcontrol-origin: margin; left: 8px; padding: 0 2px; }
#cxgrpbx2::title { color: red; }
#cxgrpbx4::title { color: white; }

QToolTip { color: #eef1f5; background: #1E1D22; border: 1px solid #19b5c9; padding: 2px 4px; }

/* Focus marks: one amber for every control that takes the focus. Sliders
   and check boxes carry a clear frame always, so the mark moves nothing. */
QSlider { border: 1px solid transparent; border-radius: 3px; }
#cxtbsht1 QCheckBox, #cxtbsht4 QCheckBox { border: 1px solid transparent; border-radius: 3px; padding-left: 2px; }
QSlider:focus, #cxtbsht1 QCheckBox:focus, #cxtbsht4 QCheckBox:focus { border-color: #f5b83d; }
#cbbLostPPM:focus { border: 1px solid #f5b83d; }
QDoubleSpinBox:focus { border: 2px solid #f5b83d; }
#vgscn1 QPushButton:focus { border: 2px solid #f5b83d; }
#cxm1:focus { border: 1px solid #f5b83d; }

/* A level edit whose text was refused, until the user types again. */
QDoubleSpinBox[refused="true"] { border: 2px solid #e5484d; background: #ffe1e1; }
)");
}
