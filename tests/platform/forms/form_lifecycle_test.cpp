// Window life cycle of the forms layer, on small windows made here.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QWidget>
#include <vector>

#include "platform/forms.h"
#include "platform/testing/testing.h"
#include "support/scripted_modal.h"

using namespace forms;

namespace {

// Records each event handler call of a small form in a list, so that tests can compare the exact
// order of loading, showing, resizing and unloading. The tests drive two such forms through the
// public calls, and reach the native window or widget where a user or the desktop would act. The
// program-ended flag and the Forms collection outlive a single test, so set-up resets the flag and
// tear-down unloads both forms.
class Recorder : public Form {
 public:
  explicit Recorder(FormDesign d = {.caption = "Rec", .clientWidth = 3000, .clientHeight = 1500})
      : Form(std::move(d)) {}
  std::vector<std::string> events;
  // Copied into Cancel at each unload query; -1 keeps the form loaded, 0 lets it go.
  Integer cancel = 0;
  CommandButton button;

 protected:
  void Design() override {
    // Runs again on the first load after an unload, which is what brings the caption back to "OK".
    button.Create(*this, "OK", 120, 120, 1200, 360);
    events.push_back("Design");
  }
  void Form_Load() override { events.push_back("Load"); }
  void Form_Resize() override { events.push_back("Resize"); }
  void Form_QueryUnload(Integer& Cancel, Integer UnloadMode) override {
    // The mode is part of the recorded text: Unload from code gives "QueryUnload1", the close box
    // "QueryUnload0".
    events.push_back("QueryUnload" + std::to_string(UnloadMode.value()));
    Cancel = cancel;
  }
};

class FormLifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { forms::testing::ResetProgramEnded(); }
  void TearDown() override {
    for (Recorder* f : {&a, &b}) {
      // Cleared first, or a test that stopped with cancel at -1 would leave a form that refuses to
      // unload here.
      f->cancel = 0;
      Unload(*f);
    }
    // Handles events still queued while the two forms exist; the fixture destroys them right after
    // this.
    QApplication::processEvents();
  }
  Recorder a, b;
};

TEST_F(FormLifecycleTest, ShowLoadsOnceAndResizesOnFirstDisplay) {
  a.Show();
  EXPECT_EQ(a.events, (std::vector<std::string>{"Design", "Load", "Resize"}));
  a.Show();  // only brings it to the front
  EXPECT_EQ(a.events.size(), 3u);
  EXPECT_EQ(Forms.Count(), 1);
}

TEST_F(FormLifecycleTest, ResizeComesOnEverySizeChangeOnceShown) {
  Load(a);
  forms::testing::NativeWindow(a)->resize(300, 200);  // while hidden: no event yet
  EXPECT_EQ(a.events, (std::vector<std::string>{"Design", "Load"}));
  a.Show();
  forms::testing::NativeWindow(a)->resize(400, 250);
  EXPECT_EQ(a.events, (std::vector<std::string>{"Design", "Load", "Resize", "Resize"}));
  // A pixel is 15 twips here, so 400 by 250 pixels read as 6000 by 3750.
  EXPECT_FLOAT_EQ(a.ScaleWidth(), 400 * 15.0f);
  EXPECT_FLOAT_EQ(a.ScaleHeight(), 250 * 15.0f);
}

TEST_F(FormLifecycleTest, UnloadAsksFirstAndTheLastWindowEndsTheProgram) {
  a.Show();
  b.Show();
  Unload(a);
  EXPECT_EQ(a.events.back(), "QueryUnload1");
  EXPECT_FALSE(a.IsLoaded());
  EXPECT_FALSE(forms::testing::ProgramEnded());
  Unload(a);  // not loaded: nothing happens
  EXPECT_EQ(a.events.back(), "QueryUnload1");
  b.cancel = -1;
  Unload(b);
  EXPECT_TRUE(b.IsLoaded());
  b.cancel = 0;
  QCloseEvent close;  // the close box
  // sendEvent delivers before it returns, so the results can be checked at once.
  QApplication::sendEvent(forms::testing::NativeWindow(b), &close);
  EXPECT_EQ(b.events.back(), "QueryUnload0");
  EXPECT_FALSE(b.IsLoaded());
  EXPECT_TRUE(forms::testing::ProgramEnded());
  EXPECT_EQ(Forms.Count(), 0);
}

TEST_F(FormLifecycleTest, ReloadStartsFromTheDesignAgain) {
  a.Show();
  a.button.Caption("changed");
  Unload(a);
  EXPECT_FALSE(a.button.IsCreated());
  a.Show();
  EXPECT_EQ(a.button.Caption(), "OK");
}

TEST_F(FormLifecycleTest, GeometryReadsBackTheUnroundedTwipsItSet) {
  a.Show();
  a.Width(6830.6667f);
  a.Left(2049.f);
  a.button.Width(1234.5f);
  EXPECT_FLOAT_EQ(a.Width(), 6830.6667f);
  EXPECT_FLOAT_EQ(a.Left(), 2049.f);
  EXPECT_FLOAT_EQ(a.button.Width(), 1234.5f);
  // 1234.5 twips are 82.3 pixels: the widget gets 82, while the property keeps the value it was
  // given.
  EXPECT_EQ(forms::testing::NativeWidget(a.button)->width(), 82);
  a.button.Width(-300);  // Qt has no negative sizes
  EXPECT_EQ(forms::testing::NativeWidget(a.button)->width(), 0);
}

TEST_F(FormLifecycleTest, AnErrorEscapingAHandlerIsShownAndTheProgramGoesOn) {
  pixmora_test::ScriptedModal modal;
  a.Show();
  // The sum, 60000, is more than an Integer holds, so the handler ends with error 6.
  a.button.OnClick([] { (void)(Integer(30000) + Integer(30000)); });
  QMetaObject::invokeMethod(forms::testing::NativeWidget(a.button), "click");
  ASSERT_EQ(modal.messages.size(), 1u);
  EXPECT_EQ(modal.messages[0].prompt, "実行時エラー '6':\n\nOverflow");
  EXPECT_EQ(modal.messages[0].buttons, vbCritical);
  EXPECT_EQ(modal.messages[0].title, "Pixmora");
  EXPECT_TRUE(a.IsLoaded());
}

TEST_F(FormLifecycleTest, MinimisingReportsAnEmptyClientAreaAndResizes) {
  a.Show();
  // Counted after Show, so that only events from minimising can raise the number.
  const size_t before = a.events.size();
  forms::testing::NativeWindow(a)->setWindowState(Qt::WindowMinimized);
  QApplication::processEvents();
  if (!forms::testing::NativeWindow(a)->isMinimized()) GTEST_SKIP() << "this platform plugin cannot minimise";
  EXPECT_GT(a.events.size(), before);
  EXPECT_EQ(a.ScaleWidth(), 0);
  EXPECT_EQ(a.ScaleHeight(), 0);
}

}  // namespace
