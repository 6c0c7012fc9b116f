// The options window. For now an empty form, created hidden at start; the Settings picture shows it.
#pragma once

#include "Forms.h"

class TfrmOpties : public TForm
{
  public:
    using TForm::TForm;
    static const TLayout Layout;
};

extern TfrmOpties* frmOpties;
