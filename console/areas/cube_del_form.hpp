// The dialog that deletes one interference area ("CUBE delete").
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "console/core/forms.hpp"
#include "console/core/value_dialog.hpp"

namespace zr70::console {

class CubeDelForm : public SingleForm<CubeDelForm> {
  public:
    CubeDelForm();

    void ShowSubForm();

    Control<QLabel> Label1{this, "Label1"};
    Control<QLineEdit> Text1{this, "Text1"};  // area number
    Control<QLabel> Label2{this, "Label2"};
    ControlArray<QPushButton> Command1{this, "Command1"};  // Set, Cancel

  protected:
    void OnUnload() override { dialog_.Closing(0); }

  private:
    void Set();

    ValueDialog dialog_{*this};
};

}  // namespace zr70::console
