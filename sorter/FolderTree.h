// The folder tree of the browse panel. It stands in for the class library's shell folder tree
// until that exists: the main window only needs the selected folder's file-system path and the
// click and change events.
#pragma once

#include "ExtCtrls.h"

#include <string>

class TFolderTree : public TPanel
{
  public:
    using TPanel::TPanel;
    // The file-system path of the selected folder; empty when nothing is selected or the node has
    // no file-system path.
    std::string SelectedPath() const { return FSelectedPath; }
    void SetSelectedPath(const std::string& path) { FSelectedPath = path; }
    TNotifyEvent OnChange;

  private:
    std::string FSelectedPath;
};
