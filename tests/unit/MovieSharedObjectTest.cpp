// The movie control keeps the movies' shared objects in the folder the
// program gives it, through the platform's files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/FakePlatform.h"
#include "tests/support/HeadlessUi.h"
#include "tests/support/SwfActionsExtra.h"
#include "tests/support/SwfWriter.h"
#include "ui/Application.h"
#include "ui/MovieControl.h"

namespace {

using swf::test::Actions;
using swf::test::MovieWriter;
namespace op = swf::test::op;

// Gives the tests one form holding a single movie control, named Movie1, so it can be reached as
// form.Movie1 after the application creates the form.
class TSoForm : public ui::Form {
 public:
  TSoForm() : ui::Form("TSoForm"), Movie1(this) { Movie1.Name = "Movie1"; }
  ui::MovieControl Movie1;
};

// so = SharedObject.getLocal("best", "/games/"); with a score, so.data.score
// = score and so.flush(); then fscommand("score", so.data.score).
std::string ScoreMovie(int score) {
  // Builds a 100 by 100 movie of format version 8 with one frame whose actions run once. The
  // actions are stack based, so the arguments are pushed before the name they go to, last argument
  // first; the 2 is getLocal's argument count.
  Actions a;
  a.Push({"so", "/games/", "best", 2, "SharedObject"}).Op(op::GetVariable).Push({"getLocal"});
  a.Op(op::CallMethod).Op(op::SetVariable);
  // A score of 0 leaves out the write, so read.swf only reports what an earlier run stored.
  if (score) {
    a.Push({"so"}).Op(op::GetVariable).Push({"data"}).Op(op::GetMember).Push({"score", score}).Op(op::SetMember);
    // The leading 0 is flush's argument count, and Pop drops flush's result so the stack stays
    // balanced.
    a.Push({0, "so"}).Op(op::GetVariable).Push({"flush"}).Op(op::CallMethod).Op(op::Pop);
  }
  // A GetURL2 target that starts with "FSCommand:" reaches the control's OnFSCommand handler, with
  // "score" as the command and the value as its arguments.
  a.Push({"FSCommand:score", "so"}).Op(op::GetVariable).Push({"data"}).Op(op::GetMember);
  a.Push({"score"}).Op(op::GetMember).GetURL2();
  MovieWriter m(8, 100, 100);
  m.DoAction(a.Stop()).ShowFrame();
  auto b = m.Bytes();
  return std::string(b.begin(), b.end());
}

class MovieSharedObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::InstallHeadlessUi();
    fake.PutFile("C:\\Movies\\write.swf", ScoreMovie(7));
    fake.PutFile("C:\\Movies\\read.swf", ScoreMovie(0));
  }
  void TearDown() override { ui::App().Reset(); }
  // What the movie at `location` reports of the score.
  std::string Play(ui::MovieControl& m, const std::string& location) {
    // The handler keeps only the last call, as "command|args". An empty result means no command
    // arrived within the two ticks.
    std::string got;
    m.OnFSCommand = [&](const std::string& command, const std::string& args) { got = command + "|" + args; };
    m.SetMovie(location);
    m.Tick();
    m.Tick();
    // The handler captures the local `got` by reference, so it has to be cleared before this
    // method returns.
    m.OnFSCommand = nullptr;
    return got;
  }

  testing_support::FakePlatform fake;
};

TEST_F(MovieSharedObjectTest, DataIsKeptInTheGivenFolderForTheNextRun) {
  const std::string folder = "C:\\Users\\\xC3\x85sa\\AppData\\Roaming\\Glintrex Saver\\SharedObjects\\1250659268";
  auto& form = ui::App().CreateForm<TSoForm>();
  form.Movie1.SetSharedObjectFolder(folder);
  EXPECT_EQ(Play(form.Movie1, "C:\\Movies\\write.swf"), "score|7");
  // The stored file's path follows the getLocal arguments: the "/games/" path under the given
  // folder, and the name "best" with a .sol extension.
  EXPECT_TRUE(fake.HasFile(folder + "\\games\\best.sol"));
  EXPECT_EQ(Play(form.Movie1, "C:\\Movies\\read.swf"), "score|7");
}

TEST_F(MovieSharedObjectTest, WithoutAFolderNothingIsWritten) {
  auto& form = ui::App().CreateForm<TSoForm>();
  // If the file count is unchanged after both runs, nothing was written anywhere.
  const std::size_t before = fake.files.size();
  EXPECT_EQ(Play(form.Movie1, "C:\\Movies\\write.swf"), "score|7");
  // With no folder, the score lives only in the first run, so the second movie reads undefined.
  EXPECT_EQ(Play(form.Movie1, "C:\\Movies\\read.swf"), "score|undefined");
  EXPECT_EQ(fake.files.size(), before);
}

}  // namespace
