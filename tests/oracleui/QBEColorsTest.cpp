// tests/oracleui/QBEColorsTest.cpp
//
// The window side of query by example: data-aware controls of the
// application that show an Oracle dataset take its QBE colours while the
// mode lasts and get their own back after.
#include <gtest/gtest.h>

#include <memory>

#include "platform/controls/Application.h"
#include "platform/controls/DBCtrls.h"
#include "platform/controls/Form.h"
#include "platform/data/DataSource.h"
#include "platform/rtl/ModuleInit.h"
#include "platform/win/WindowSystem.h"
#include "tests/oracle/DataSetTestSupport.h"

namespace {

// Data-aware controls on a form of the application.
class QBEColours : public DataSetWorld {
 protected:
  void SetUp() override {
    DataSetWorld::SetUp();
    Fixture(
        "create table discs (id number(9) not null, title varchar2(30));\n"
        "insert into discs values (1, 'Blue Train');\n"
        "insert into discs values (2, 'BLUE NOTE');\n"
        "insert into discs values (3, 'blues');\n");
    system_ = std::make_unique<TWindowSystem>();
    InitializeModules({ControlsModule()});
    form_ = new TCustomForm(Application);
    source_ = new TDataSource(form_);
    source_->SetDataSet(data_set_.get());
    data_set_->QBEDefinition()->SetQBEBackgroundColor(clYellow);
    data_set_->QBEDefinition()->SetQBEFontColor(clBlue);
  }
  void TearDown() override {
    // The controls go before the dataset they show.
    delete form_;
    FinalizeModules();
    system_.reset();
    DataSetWorld::TearDown();
  }
  void OpenDiscs() {
    Open("select * from discs order by id");
    data_set_->SetQBEMode(true);
  }
  TDBEdit* Edit(TDataSource* source, const char* field) {
    auto* edit = new TDBEdit(form_);
    edit->SetDataSource(source);
    edit->SetDataField(field);
    return edit;
  }

  std::unique_ptr<TWindowSystem> system_;
  TCustomForm* form_ = nullptr;
  TDataSource* source_ = nullptr;
};

TEST_F(QBEColours, ControlsOfTheDataSetTakeTheColoursWhileTheModeLasts) {
  TDBEdit* title = Edit(source_, "TITLE");
  TDBEdit* styled = Edit(source_, "ID");
  styled->SetColor(clRed);
  TDBEdit* unbound = Edit(new TDataSource(form_), "TITLE");
  Open("select * from discs");
  data_set_->SetQBEMode(true);
  EXPECT_EQ(title->Color(), clYellow);
  EXPECT_EQ(title->Font()->Color(), clBlue);
  // A colour of the program's own is left alone.
  EXPECT_EQ(styled->Color(), clRed);
  EXPECT_EQ(styled->Font()->Color(), clBlue);
  EXPECT_EQ(unbound->Color(), clWindow);
  data_set_->SetQBEMode(false);
  EXPECT_EQ(title->Color(), clWindow);
  EXPECT_EQ(title->Font()->Color(), clWindowText);
  EXPECT_EQ(styled->Color(), clRed);
  EXPECT_EQ(styled->Font()->Color(), clWindowText);
}

TEST_F(QBEColours, ColoursComeBackWhenTheConditionsRunAndAfterCloseToo) {
  TDBEdit* title = Edit(source_, "TITLE");
  OpenDiscs();
  data_set_->FieldByName("TITLE")->SetAsString("Blue*");
  data_set_->ExecuteQBE();
  EXPECT_EQ(title->Color(), clWindow);
  // Entering again colours again, and leaving restores again.
  data_set_->SetQBEMode(true);
  EXPECT_EQ(title->Color(), clYellow);
  data_set_->Close();
  data_set_->QBEDefinition()->SetQBEBackgroundColor(clNone);
  data_set_->SetQBEMode(false);
  EXPECT_EQ(title->Color(), clWindow);
  EXPECT_EQ(title->Font()->Color(), clWindowText);
}

TEST_F(QBEColours, ControlFreedDuringTheModeIsNotTouched) {
  TDBEdit* title = Edit(source_, "TITLE");
  OpenDiscs();
  EXPECT_EQ(title->Color(), clYellow);
  delete title;
  TDBEdit* later = Edit(source_, "TITLE");
  later->SetColor(clRed);
  data_set_->SetQBEMode(false);
  EXPECT_EQ(later->Color(), clRed);
}

TEST_F(QBEColours, NoColourSetLeavesControlsAlone) {
  data_set_->QBEDefinition()->SetQBEBackgroundColor(clNone);
  data_set_->QBEDefinition()->SetQBEFontColor(clNone);
  TDBEdit* title = Edit(source_, "TITLE");
  OpenDiscs();
  EXPECT_EQ(title->Color(), clWindow);
  EXPECT_EQ(title->Font()->Color(), clWindowText);
}

// Without the window side (a handler put aside) the mode colours nothing.
TEST_F(QBEColours, WithoutTheHandlerNoControlIsColoured) {
  TDBEdit* title = Edit(source_, "TITLE");
  TOracleDataSet::TQBEColorHandler handler = TOracleDataSet::SetQBEColorHandler({});
  ASSERT_TRUE(handler);  // the library installed it
  OpenDiscs();
  EXPECT_EQ(title->Color(), clWindow);
  TOracleDataSet::SetQBEColorHandler(std::move(handler));
  data_set_->SetQBEMode(false);
  EXPECT_EQ(title->Color(), clWindow);
}

}  // namespace
