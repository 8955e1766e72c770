/*
 * Asks for one to five numbers in a modal dialog and hands them back once accepted.
 * ShowParamDialog builds a new dialog for each request, Setup fills its rows, and accept closes it
 * only after ParseValues has read each shown row. A rejected dialog leaves the caller's values as
 * they were.
 */
#include "app/paramdialog.h"

#include <algorithm>

#include "app/qtplatform.h"
#include "assay/numtext.h"
#include "ui_paramdialog.h"
#include "models/texts.h"

namespace quorvel {

ParamDialog::ParamDialog(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::ParamDialog>()) {
  ui->setupUi(this);
  setFixedSize(size());
  Labels = {ui->paramLabel1, ui->paramLabel2, ui->paramLabel3, ui->paramLabel4, ui->paramLabel5};
  Edits = {ui->paramEdit1, ui->paramEdit2, ui->paramEdit3, ui->paramEdit4, ui->paramEdit5};
  connect(ui->modifyButton, &QPushButton::clicked, this, &ParamDialog::accept);
  connect(ui->continueButton, &QPushButton::clicked, this, &ParamDialog::reject);
}

ParamDialog::~ParamDialog() = default;

void ParamDialog::Setup(int InCount, const std::array<std::string, 5>& LabelTexts, const std::array<double, 5>& Initial) {
  Count = std::clamp(InCount, 1, 5);
  for (int j = 0; j < Count; ++j) {
    Labels[j]->setText(FromUtf8(LabelTexts[j]));
    Edits[j]->setText(FromUtf8(FormatGeneral15(Initial[j])));
    Labels[j]->setEnabled(true);
    Edits[j]->setEnabled(true);
  }
  Values = Initial;
  ui->paramEdit1->setFocus();
  ui->paramEdit1->selectAll();
}

void ParamDialog::accept() {
  if (ParseValues()) QDialog::accept();
}

bool ParamDialog::ParseValues() {
  for (int j = 0; j < Count; ++j) {
    // Parsed straight into Values: when row 3 fails, rows 1 and 2 already hold the typed numbers.
    // The dialog stays open then, and ShowParamDialog reads Values only after acceptance.
    if (!ParseNumber(TrimControl(Edits[j]->text().toStdString()), Values[j])) {
      BoxMessages(this).ShowError(Tr("ParamDialog", "你所输入的不是数字格式, 请重新检查输入"));
      return false;
    }
  }
  return true;
}

void DialogReviewer::ShowParamDialog(int Count, const std::array<std::string, 5>& Labels,
                                     std::array<double, 5>& Values) {
  KeepFloatFlags keep;
  ParamDialog dialog(Owner);
  dialog.Setup(Count, Labels, Values);
  if (dialog.exec() != QDialog::Accepted) return;
  // The same clamp as in Setup, so exactly the rows that were shown are copied; the caller's
  // entries past them are not touched.
  std::copy_n(dialog.DialogValues().begin(), std::clamp(Count, 1, 5), Values.begin());
}

}  // namespace quorvel
