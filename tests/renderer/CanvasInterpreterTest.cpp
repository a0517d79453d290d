/*
 * Feeds small canvas scripts to zk_canvas_script_run and compares its return code and the text log
 * of a CanvasRecording with fixed expectations. Most tests go through run(), which starts each
 * script on a fresh recording. The in-place test calls the interpreter itself because it looks at
 * the script buffer afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "renderer/host/CanvasRecording.h"
#include "renderer/host/CanvasScript.h"
#include "support/CommaLocale.h"

namespace {

struct Drawn {
  int32_t result;
  std::string log;
};

// Takes the script by value since the interpreter writes into the buffer it is given; the literals
// in the tests stay as they are.
Drawn run(std::string script) {
  CanvasRecording out;
  int32_t rc = zk_canvas_script_run(script.data(), out);
  return {rc, out.log};
}

TEST(CanvasInterpreter, DrawsEveryStatementForm) {
  Drawn r = run(
      "context.save();\ncontext.restore();\ncontext.beginPath();\ncontext.closePath();\n"
      "context.moveTo(1,2);\ncontext.lineTo(3.5,-4);\n"
      "context.arc(10,10,5,0,1.570796,false);\ncontext.arc(10,10,5,0,1.570796,true);\n"
      "context.lineWidth=0;\n"
      "context.strokeStyle='rgb(255,0,51)';\ncontext.strokeStyle='rgba(0,255,0,51)';\n"
      "context.fillStyle='rgb(0,0,255)';\ncontext.fillStyle='rgba(255,0,0,128)';\n"
      "context.stroke();\ncontext.fill();\ncontext.clip();\ncontext.fillRect(1,2,3,4)trailing\n");
  EXPECT_EQ(r.result, 0);
  // Colour parts are divided by 255: 51 gives 0.2 and 128 gives 0.5019608. The rgb form has no
  // alpha and logs 1.
  EXPECT_EQ(r.log,
            "save\nrestore\nbeginPath\nclosePath\nmoveTo 1 2\nlineTo 3.5 -4\n"
            "arc 10 10 5 0 1.570796\n"
            "arc cw 10 10 5 1.570796 0\n"  // reversed, from a2 back to a1
            "lineWidth 0\nstroke colour 1 0 0.2 1\nstroke colour 0 1 0 0.2\n"
            "fill colour 0 0 1 1\nfill colour 1 0 0 0.5019608\n"
            "stroke\nfill\nclip\nfillRect 1 2 3 4\n");
}

TEST(CanvasInterpreter, StopsAtTheFirstLineItDoesNotKnow) {
  struct Case {
    const char* script;
    int32_t result;
    const char* log;
  } cases[] = {
      {"", 0, ""},
      {"\n\n\n", 0, ""},
      {"context.save();\ncontext.rotate(1);\ncontext.restore();\n", -255, "save\n"},
      {"context.save();\n// a comment\n\n\ncontext.restore();", 0, "save\nrestore\n"},
      {"context.save();garbage\ncontext.fill();;\n", 0, "save\nfill\n"},  // a prefix is enough
      {" context.save();\n", -255, ""},
      {"Context.save();\n", -255, ""},
      {"context.strokeStyle='rgb (1,2,3)';\n", -255, ""},
      {"context.moveTo(7);\ncontext.lineTo(,9);\n", 0, "moveTo 7 0\nlineTo 0 0\n"},  // missing numbers are 0
      {"context.moveTo( 1 , 2);\n", 0, "moveTo 1 0\n"},  // a blank before a comma ends the read
      {"context.moveTo(+1,-2e1);\n", 0, "moveTo 1 -20\n"},
      {"context.fillRect(1,2);\n", 0, "fillRect 1 2 0 0\n"},
  };
  // What was drawn before an unknown line stays drawn: the rotate case returns -255 with "save"
  // already in the log, and its restore is not reached.
  for (const Case& c : cases) {
    Drawn r = run(c.script);
    EXPECT_EQ(r.result, c.result) << c.script;
    EXPECT_EQ(r.log, c.log) << c.script;
  }
}

// A failed read of an arc or colour keeps what that kind of statement read
// last in the same run; a new run starts from 0.
TEST(CanvasInterpreter, FailedReadsKeepTheLastNumbers) {
  Drawn r = run(
      "context.arc(1,2,3,4,5,false);\ncontext.arc(9,x);\n"
      "context.fillStyle='rgb(255,51,0)';\ncontext.fillStyle='rgb(0,';\n"
      "context.fillStyle='rgba(0,0,0)';\n");
  // The second arc replaces just its first number, 1 by 9. In 'rgb(0,' the red becomes 0 while
  // green keeps 51, hence 0.2.
  EXPECT_EQ(r.log,
            "arc 1 2 3 4 5\n"
            "arc 9 2 3 4 5\n"  // the word "false" is kept too
            "fill colour 1 0.2 0 1\nfill colour 0 0.2 0 1\n"
            "fill colour 0 0 0 0\n");  // rgba keeps its own numbers
  // With no direction word read in this run the arc counts as reversed; a word that merely begins
  // with "false" is enough for the forward form.
  EXPECT_EQ(run("context.arc(9);\n").log, "arc cw 9 0 0 0 0\n");
  EXPECT_EQ(run("context.arc(0,0,1,0,1,falsehood);\n").log, "arc 0 0 1 0 1\n");
}

TEST(CanvasInterpreter, SplitsTheScriptInPlace) {
  std::string script = "context.save();\ncontext.restore();\n";
  CanvasRecording out;
  ASSERT_EQ(zk_canvas_script_run(script.data(), out), 0);
  // Each newline has become a zero byte. The explicit length keeps the expected string from ending
  // at the first one.
  EXPECT_EQ(script, std::string("context.save();\0context.restore();\0", script.size()));
  EXPECT_EQ(zk_canvas_script_run(nullptr, out), -255);
}

TEST(CanvasInterpreter, NumbersDoNotDependOnTheLocale) {
  zktest::CommaLocale comma;
  if (!comma.active()) GTEST_SKIP() << "no comma-decimal locale can be had";
  // Read with a decimal comma, "1,5,2" would be 1.5 and 2; the expected numbers are 1 and 5, and
  // the surplus 2 is ignored.
  Drawn r = run("context.moveTo(1.5,2.25);\ncontext.lineTo(1,5,2);\n");
  EXPECT_EQ(r.log, "moveTo 1.5 2.25\nlineTo 1 5\n");
}

}  // namespace
