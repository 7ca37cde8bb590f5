// Open and Save: configuration files in and out of the block image. Neither
// talks to the adapter; a file that cannot be opened or created is thrown to
// the application's error dialog and changes nothing.
#include "app/file_dialog.h"
#include "app/main_window.h"
#include "params/config_file.h"

void TForm1::imgOpenClick() {
  dlgOpen1->FilterIndex = 1;
  if (!dlgOpen1->Execute(this)) return;
  LoadConfigFile(dlgOpen1->FileName, BlockImage);
  switch (link.ServoKind) {
    case LinkState::Kind::Kind3: BlockToEditor3(BlockImage); break;
    case LinkState::Kind::Kind4: BlockToEditor4(BlockImage); break;
    default: break;  // no page to show it on
  }
}

void TForm1::imgSaveClick() {
  if (!dlgSave1->Execute(this)) return;
  ConfigFileWriter file(dlgSave1->FileName);
  // The editor's values go into a copy first, so a failed write leaves the
  // block image as it was.
  ParameterBlock block = BlockImage;
  switch (link.ServoKind) {
    case LinkState::Kind::Kind3: EditorToBlock3(block); break;
    case LinkState::Kind::Kind4: EditorToBlock4(block); break;
    default: break;
  }
  file.Write(block);
  BlockImage = block;
}
