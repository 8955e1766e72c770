/*
 * Lets the user review up to five fit parameters in a modal dialog. ShowParamDialog fills the form
 * through Setup, runs it, and copies the numbers back only if the dialog was accepted; accept in
 * turn insists that every shown field parses.
 */
#include "app/ShowParam.h"

#include <algorithm>

#include "app/qtplatform.h"
#include "assay/numtext.h"

namespace quorvel {

TParamForm::TParamForm(QWidget* Owner) : QDialog(Owner) {
  ui.setupUi(this);
  setFixedSize(size());
  Labels = {ui.paramLabel1, ui.paramLabel2, ui.paramLabel3, ui.paramLabel4, ui.paramLabel5};
  Edits = {ui.paramEdit1, ui.paramEdit2, ui.paramEdit3, ui.paramEdit4, ui.paramEdit5};
  connect(ui.modifyButton, &QPushButton::clicked, this, &TParamForm::accept);
  connect(ui.continueButton, &QPushButton::clicked, this, &TParamForm::reject);
}

void TParamForm::Setup(int Count, const std::array<std::string, 5>& LabelTexts, const std::array<double, 5>& Initial) {
  // Keeps the loops inside the five-element arrays: 0 becomes 1 and 7 becomes 5.
  DialogParamCount = std::clamp(Count, 1, 5);
  for (int j = 0; j < DialogParamCount; ++j) {
    Labels[j]->setText(QString::fromStdString(LabelTexts[j]));
    Edits[j]->setText(QString::fromStdString(FormatGeneral15(Initial[j])));
    Labels[j]->setEnabled(true);
    Edits[j]->setEnabled(true);
  }
  Values = Initial;
  ui.paramEdit1->setFocus();
  ui.paramEdit1->selectAll();
}

void TParamForm::accept() {
  if (FormCloseQuery()) QDialog::accept();
}

bool TParamForm::FormCloseQuery() {
  for (int j = 0; j < DialogParamCount; ++j) {
    // Stops at the first bad field. Earlier fields may already be stored in Values, which does no
    // harm to the caller, as it receives them only after acceptance.
    if (!ParseNumber(TrimControl(Edits[j]->text().toStdString()), Values[j])) {
      BoxMessages(this).ShowError("你所输入的不是数字格式, 请重新检查输入");
      return false;
    }
  }
  return true;
}

void DialogReviewer::ShowParamDialog(int Count, const std::array<std::string, 5>& Labels,
                                     std::array<double, 5>& Values) {
  KeepFloatFlags keep;
  TParamForm form(Owner);
  form.Setup(Count, Labels, Values);
  if (form.exec() != QDialog::Accepted) return;
  std::copy_n(form.DialogValues().begin(), std::clamp(Count, 1, 5), Values.begin());
}

}  // namespace quorvel
