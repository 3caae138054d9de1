// The loading sign: a small topmost form "Load" with "Loading ..." shown at the
// dialog anchor while a file is loaded; it does not lock the main panel.
#pragma once

#include <QLabel>

#include "console/core/forms.hpp"

namespace zr70::console {

class LoadSignForm : public SingleForm<LoadSignForm> {
  public:
    LoadSignForm();

    // Topmost, at the dialog anchor, modeless.
    void ShowSubForm();
    // Unloads the form.
    void EndSubForm();

  private:
    Control<QLabel> Label1{this, "Label1"};
};

}  // namespace zr70::console
