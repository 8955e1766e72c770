// paramdialog: the initial-parameter dialog, and the reviewer that shows it to the prefits.
#pragma once

#include <array>
#include <memory>
#include <string>

#include <QDialog>

#include "models/review.h"

class QLabel;
class QLineEdit;

namespace Ui {
class ParamDialog;
}

namespace quorvel {

// Up to five labelled values; "修改(&M)" accepts after every shown value parsed as a number, "继续(&C)",
// Esc and the close box reject without parsing.
class ParamDialog final : public QDialog {
  Q_OBJECT
 public:
  explicit ParamDialog(QWidget* Owner);
  ~ParamDialog() override;

  // Shows the first Count labels and values (15 significant digits); the other rows keep "---" and stay
  // disabled. The first value opens selected.
  void Setup(int Count, const std::array<std::string, 5>& Labels, const std::array<double, 5>& Values);
  // The values parsed by the last accepted or attempted "修改(&M)".
  const std::array<double, 5>& DialogValues() const { return Values; }

  void accept() override;

 private:
  // Parses every shown value; the message and false at the first that is not a number.
  bool ParseValues();

  std::unique_ptr<Ui::ParamDialog> ui;
  std::array<QLabel*, 5> Labels{};
  std::array<QLineEdit*, 5> Edits{};
  int Count = 1;
  std::array<double, 5> Values{};
};

// Shows ParamDialog modally over Owner and takes over the accepted values.
class DialogReviewer final : public ParamReviewer {
 public:
  explicit DialogReviewer(QWidget* Owner) : Owner(Owner) {}
  void ShowParamDialog(int Count, const std::array<std::string, 5>& Labels,
                       std::array<double, 5>& Values) override;

 private:
  QWidget* Owner;
};

}  // namespace quorvel
