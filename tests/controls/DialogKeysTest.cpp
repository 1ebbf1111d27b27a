// Tab, Shift+Tab and the arrows moving the focus through a form, the edits
// that keep Tab for themselves or not, and the keys of the message dialogs
// (accelerators, arrows, Tab), all typed through the application's loop.
#include "platform/controls/CustomEdit.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Panel.h"
#include "platform/win/VirtualKeys.h"
#include "platform/win/WinStyles.h"
#include "platform/winctrls/Edit.h"
#include "tests/controls/ControlTestSupport.h"
#include "tests/controls/DialogScript.h"

namespace {

// An edit of several lines, as the pick edit is; with WantTabs it keeps
// Tab for its text.
class TLinesEdit : public TEdit {
 public:
  using TEdit::TEdit;
  bool WantTabs = false;

 protected:
  void CreateParams(TCreateParams& params) override {
    TEdit::CreateParams(params);
    params.Style |= ES_MULTILINE;
  }
  void Dispatch(TMessage& message) override {
    TEdit::Dispatch(message);
    if (message.Msg == WM_GETDLGCODE && WantTabs) message.Result |= DLGC_WANTTAB;
  }
};

class DialogKeys : public ControlTest {
 protected:
  template <class T = TEdit>
  T* Add(TWinControl* parent, int top, const char* name) {
    auto* c = new T(owner_.get());
    c->SetName(name);
    c->SetParent(parent);
    c->SetBounds(10, top, 120, 21);
    return c;
  }
  void Press(UINT vk, std::initializer_list<UINT> held = {}) {
    for (UINT h : held) InjectKeyDown(h);
    InjectKey(vk);
    for (UINT h : held) InjectKeyUp(h);
    Pump();
  }
  static String FocusedName() {
    TWinControl* c = TWinControl::FindControl(GetFocus());
    return c ? c->Name() : String("(none)");
  }
};

TEST_F(DialogKeys, TabAndShiftTabWalkTheTabStopsOfTheWholeFormInTabOrder) {
  TCustomForm* form = ShownForm();
  TEdit* first = Add(form, 10, "First");
  auto* panel = Add<TPanel>(form, 40, "Panel");
  panel->SetBounds(10, 40, 200, 100);
  TEdit* inner = Add(panel, 10, "Inner");
  TEdit* hidden = Add(panel, 40, "Hidden");
  hidden->SetVisible(false);
  TEdit* off = Add(panel, 70, "Off");
  off->SetEnabled(false);
  auto* probe = Add<TProbe>(form, 150, "Probe");  // no tab stop
  TEdit* last = Add(form, 180, "Last");
  // Placed before the panel in the tab order although made after it.
  TEdit* early = Add(form, 210, "Early");
  early->SetTabOrder(1);
  EXPECT_EQ(early->TabOrder(), 1);
  EXPECT_EQ(panel->TabOrder(), 2);
  EXPECT_EQ(probe->TabOrder(), 3);
  EXPECT_EQ(last->TabOrder(), 4);
  first->SetFocus();
  first->SetText("abc");
  Pump();

  std::vector<String> seen;
  for (int i = 0; i < 4; ++i) {
    Press(VK_TAB);
    seen.push_back(FocusedName());
  }
  EXPECT_EQ(seen, (std::vector<String>{"Early", "Inner", "Last", "First"}));
  EXPECT_EQ(first->Text(), "abc") << "Tab typed nothing";
  EXPECT_EQ(inner->Text(), "");
  Press(VK_TAB, {VK_SHIFT});
  EXPECT_EQ(FocusedName(), "Last");
  Press(VK_TAB, {VK_SHIFT});
  EXPECT_EQ(FocusedName(), "Inner");
  EXPECT_EQ(form->ActiveControl(), inner);
  // The focus on the form itself: Tab goes on from the control that had it last.
  ::SetFocus(form->Handle());
  Press(VK_TAB);
  EXPECT_EQ(FocusedName(), "Last");
}

TEST_F(DialogKeys, ATabOrderGivenBeforeTheParentAppliesOnceThereIsOne) {
  TCustomForm* form = ShownForm();
  Add(form, 10, "A");
  Add(form, 40, "B");
  auto* c = new TEdit(owner_.get());
  c->SetTabOrder(0);
  EXPECT_EQ(c->TabOrder(), -1);
  c->SetParent(form);
  EXPECT_EQ(c->TabOrder(), 0);
  c->SetTabOrder(99);
  EXPECT_EQ(c->TabOrder(), 2) << "beyond the end: last";
  c->SetParent(nullptr);
  EXPECT_EQ(c->TabOrder(), -1);
  delete c;
}

TEST_F(DialogKeys, AnEditOfSeveralLinesKeepsTabOnlyWhenItWantsTabs) {
  TCustomForm* form = ShownForm();
  auto* lines = Add<TLinesEdit>(form, 10, "Lines");
  Add(form, 40, "Next");
  lines->SetFocus();
  Press('A');
  Press(VK_TAB);
  EXPECT_EQ(FocusedName(), "Next");
  EXPECT_EQ(lines->Text(), "a");
  lines->WantTabs = true;
  lines->SetFocus();
  lines->SetSelStart(1);
  Press(VK_TAB);
  EXPECT_EQ(FocusedName(), "Lines");
  EXPECT_EQ(lines->Text(), "a\t");
  // Ctrl+Tab is no focus key of the form's: it stays with the control.
  lines->WantTabs = false;
  Press(VK_TAB, {VK_CONTROL});
  EXPECT_EQ(FocusedName(), "Lines");
}

TEST_F(DialogKeys, ArrowsMoveBetweenSiblingsOnlyWhereTheControlDoesNotWantThem) {
  TCustomForm* form = ShownForm();
  auto* a = Add<TProbe>(form, 10, "A");
  Add<TProbe>(form, 40, "B");  // no tab stop: the arrows stop there all the same
  auto* panel = Add<TPanel>(form, 70, "Panel");
  panel->SetBounds(10, 70, 200, 60);
  Add<TProbe>(panel, 10, "InPanel");
  TEdit* edit = Add(form, 140, "Edit");
  a->SetFocus();
  Press(VK_DOWN);
  EXPECT_EQ(FocusedName(), "B");
  Press(VK_RIGHT);
  EXPECT_EQ(FocusedName(), "Panel") << "a sibling, not the control inside it";
  Press(VK_UP);
  EXPECT_EQ(FocusedName(), "B");
  Press(VK_LEFT);
  EXPECT_EQ(FocusedName(), "A");
  Press(VK_LEFT);
  EXPECT_EQ(FocusedName(), "Edit") << "around the end";
  // An edit takes the arrows for its caret.
  edit->SetText("xy");
  edit->SetSelStart(2);
  Press(VK_LEFT);
  EXPECT_EQ(FocusedName(), "Edit");
  EXPECT_EQ(edit->SelStart(), 1);
}

// The dialog answers the keys pressed once it is up.
class DialogKeyAnswers : public DialogKeys {
 protected:
  Integer AskWith(std::vector<std::pair<UINT, std::vector<UINT>>> keys) {
    SetDialogResponder([keys](const TDialogInfo&) {
      for (const auto& [vk, held] : keys) {
        for (UINT h : held) InjectKeyDown(h);
        InjectKey(vk);
        for (UINT h : held) InjectKeyUp(h);
      }
      return mrNone;
    });
    const Integer answer = MessageDlg("Replace?", mtConfirmation, mbYesNoCancel);
    SetDialogResponder(nullptr);
    return answer;
  }
};

TEST_F(DialogKeyAnswers, TheUnderlinedLetterPressesItsButtonAloneOrWithAlt) {
  EXPECT_EQ(AskWith({{'N', {}}}), mrNo);
  EXPECT_EQ(AskWith({{'N', {VK_MENU}}}), mrNo);
  EXPECT_EQ(AskWith({{'Y', {VK_SHIFT}}}), mrYes);
  // "Cancel" has no letter of its own; a letter of no button does nothing.
  EXPECT_EQ(AskWith({{'C', {}}, {'Q', {}}, {VK_ESCAPE, {}}}), mrCancel);
}

TEST_F(DialogKeyAnswers, ArrowsAndTabMoveTheFocusBetweenTheButtons) {
  EXPECT_EQ(AskWith({{VK_RIGHT, {}}, {VK_RETURN, {}}}), mrNo);
  EXPECT_EQ(AskWith({{VK_RIGHT, {}}, {VK_DOWN, {}}, {VK_RETURN, {}}}), mrCancel);
  EXPECT_EQ(AskWith({{VK_LEFT, {}}, {VK_RETURN, {}}}), mrCancel) << "around the end";
  EXPECT_EQ(AskWith({{VK_TAB, {}}, {VK_SPACE, {}}}), mrNo);
  EXPECT_EQ(AskWith({{VK_TAB, {VK_SHIFT}}, {VK_RETURN, {}}}), mrCancel);
}

}  // namespace
