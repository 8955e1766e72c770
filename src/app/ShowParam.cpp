#include "app/ShowParam.h"

#include <algorithm>

#include "app/qtplatform.h"
#include "assay/numtext.h"

namespace quorvel {

TParamForm::TParamForm(QWidget* Owner) : QDialog(Owner) {
  ui.setupUi(this);
  setFixedSize(size());
  Labels = {ui.Label1, ui.Label2, ui.Label3, ui.Label4, ui.Label5};
  Edits = {ui.Edit1, ui.Edit2, ui.Edit3, ui.Edit4, ui.Edit5};
  connect(ui.Button1, &QPushButton::clicked, this, &TParamForm::accept);
  connect(ui.Button2, &QPushButton::clicked, this, &TParamForm::reject);
}

void TParamForm::Setup(int Count, const std::array<std::string, 5>& LabelTexts, const std::array<double, 5>& Initial) {
  DialogParamCount = std::clamp(Count, 1, 5);
  for (int j = 0; j < DialogParamCount; ++j) {
    Labels[j]->setText(QString::fromStdString(LabelTexts[j]));
    Edits[j]->setText(QString::fromStdString(FormatGeneral15(Initial[j])));
    Labels[j]->setEnabled(true);
    Edits[j]->setEnabled(true);
  }
  Values = Initial;
  ui.Edit1->setFocus();
  ui.Edit1->selectAll();
}

void TParamForm::accept() {
  if (FormCloseQuery()) QDialog::accept();
}

bool TParamForm::FormCloseQuery() {
  for (int j = 0; j < DialogParamCount; ++j) {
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
