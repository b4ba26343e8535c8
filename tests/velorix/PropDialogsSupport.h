// Shared pieces of the property dialog tests: typing into a grid cell as a user does, and a small
// document with parameter declarations and values.
#pragma once

#include "DocFixture.h"
#include "UDataTables.h"
#include "UPropGrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vlx::test {

// Opens the editor of the cell, replaces its text and presses Enter; false when no editor opened.
inline bool TypeIntoCell(TPropGrid& AGrid, int ACol, int ARow, const QString& AText) {
  AGrid.SetCurrent(ACol, ARow);
  AGrid.edit(AGrid.currentIndex());
  QLineEdit* Editor = AGrid.Editor();
  if (!Editor) return false;
  Editor->setText(AText);
  QTest::keyClick(Editor, Qt::Key_Return);
  QCoreApplication::processEvents();
  return AGrid.Editor() == nullptr;
}

// The texts of one grid row, in the grid's own numbering.
inline std::vector<QString> RowTexts(const TPropGrid& AGrid, int ARow) {
  std::vector<QString> Out;
  for (int C = 0; C < AGrid.ColCount(); ++C) Out.push_back(AGrid.Cells(C, ARow));
  return Out;
}

struct TDeclSpec {
  std::string Ident, Name, Dimension;
  TValueType Type;
  std::string Default;
};

// Declarations added to the document's list, in order.
inline void AddDecls(TDataStore& AStore, const std::vector<TDeclSpec>& ADecls) {
  TDataParamDeclList* L = AStore.ExpSource()->ParamDeclList();
  for (const TDeclSpec& S : ADecls) {
    TDataParamDecl* D = L->AddNew();
    D->SetIdentificator(S.Ident);
    D->SetName(S.Name);
    D->SetDimension(S.Dimension);
    D->SetValueType(S.Type);
    D->DefaultValue()->SetAsString(S.Default);
  }
}

// The identificators of a declaration list, in order.
inline std::vector<std::string> Idents(const TDataParamDeclList& AList) {
  std::vector<std::string> Out;
  for (int I = 0; I < AList.Count(); ++I) Out.push_back(AList.Items(I)->Identificator());
  return Out;
}

inline std::vector<uint32_t> UniqueIDs(const TDataObjectList& AList) {
  std::vector<uint32_t> Out;
  for (int I = 0; I < AList.Count(); ++I) Out.push_back(AList.GetItem(I)->UniqueID());
  return Out;
}

// The message a float value gives for a text that is not a number.
inline QString NotANumberMessage(const std::string& AText) {
  TDataFloatValue V;
  try {
    V.SetAsString(AText);
  } catch (const std::exception& E) {
    return QString::fromUtf8(E.what());
  }
  ADD_FAILURE() << AText << " was taken as a number";
  return {};
}

}  // namespace vlx::test
