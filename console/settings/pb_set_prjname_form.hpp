// PBSetPrjnameForm: edits the project name that the controller keeps with the
// teaching data (Index 13), or takes the name and saves the whole project into
// a folder chosen in the folder chooser (Index 20).
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <cstdint>

#include "console/core/forms.hpp"

namespace zr70::console {

struct PBSetPrjnameValues {
    int32_t ByteLimit = 128;  // bytes of the name in the code page
    QString Folder;           // the save variant's folder
};

class PBSetPrjnameForm : public SingleForm<PBSetPrjnameForm, PBSetPrjnameValues> {
  public:
    PBSetPrjnameForm();

    // Index 13 "Set project name" (dirname unused) or 20 "Save project" into dirname.
    void ShowSubForm(int16_t Index, const QString& dirname);

    Control<QLabel> Label1;
    Control<QLineEdit> Text1;
    ControlArray<QPushButton> Command1;  // 0 Set / Save, 1 Cancel

  protected:
    void OnUnload() override;

  private:
    void Command1_Click(int index);
    void Text1_KeyDown(int16_t& key_code);
    void Text1_KeyPress(int16_t& key_ascii);
};

}  // namespace zr70::console
