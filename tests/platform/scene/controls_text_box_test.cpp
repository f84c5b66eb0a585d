// The text box driven by keys, pointer, clipboard and input method through the scene.
#include "SceneFixture.h"

#include "platform/scene/controls/TextEditModel.h"
#include "platform/scene/controls/TvxHudTextBox.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <gtest/gtest.h>

namespace {

struct BoxFixture : SceneFixture {
  BoxFixture() : SceneFixture(240, 60) {
    box = Add<TvxHudTextBox>();
    box->SetBounds(10, 10, 210, 27.5f);
    box->SetText("输入搜索歌曲名");
    scene->Click(QPointF(200, 20));  // focus, caret at the end
  }
  void Type(const QString& s) {
    for (QChar c : s) scene->KeyPress(c.unicode() < 128 ? c.toUpper().unicode() : 0, c);
  }
  void Key(uint16_t k, TShiftState s = 0) { scene->KeyPress(k, QChar(), s); }
  TvxHudTextBox* box;
};

TEST(HudTextBox, TypingEditsAtTheCaretWithSelection) {
  BoxFixture f;
  ASSERT_TRUE(f.box->IsFocused());
  EXPECT_EQ(f.box->CaretPosition(), 7);
  f.Key(vk::Back);
  f.Key(vk::Back);
  f.Type("ab");
  EXPECT_EQ(f.box->Text(), QString::fromUtf8("输入搜索歌ab"));
  f.Key(vk::Home);
  f.Key(vk::Right, ssShift);
  f.Key(vk::Right, ssShift);
  EXPECT_EQ(f.box->SelText(), QString::fromUtf8("输入"));
  f.Type("x");  // replaces the selection
  EXPECT_EQ(f.box->Text(), QString::fromUtf8("x搜索歌ab"));
  f.Key(vk::Delete);
  EXPECT_EQ(f.box->Text(), QString::fromUtf8("x索歌ab"));
  f.Key(vk::End);
  f.Key(vk::Left, ssShift | ssCtrl);
  EXPECT_EQ(f.box->SelText(), "ab");
}

TEST(HudTextBox, SelectAllOnMouseUpThenTypingReplacesThePrompt) {
  BoxFixture f;
  f.box->OnMouseUp = [](TvxObject* s, TMouseButton, TShiftState, float, float) {
    static_cast<TvxHudTextBox*>(s)->SelectAll();
  };
  f.scene->Click(QPointF(30, 20));
  EXPECT_EQ(f.box->SelLength(), 7);
  int changes = 0;
  f.box->OnChange = [&](TvxObject*) { ++changes; };
  f.Type("a");
  EXPECT_EQ(f.box->Text(), "a");
  EXPECT_EQ(changes, 1);
  // Keys that do not edit change nothing.
  f.Key(vk::Left);
  EXPECT_EQ(changes, 1);
}

TEST(HudTextBox, ClipboardCopyCutAndPaste) {
  BoxFixture f;
  f.box->SetText("hello world");
  f.Key('A', ssCtrl);
  f.Key('C', ssCtrl);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "hello world");
  f.Key(vk::End);
  f.Key(vk::Left, ssShift | ssCtrl);
  f.Key('X', ssCtrl);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "world");
  EXPECT_EQ(f.box->Text(), "hello ");
  QGuiApplication::clipboard()->setText(QString::fromUtf8("周杰伦\n"));
  f.Key('V', ssCtrl);
  EXPECT_EQ(f.box->Text(), QString::fromUtf8("hello 周杰伦"));  // one line: the break goes
}

TEST(HudTextBox, InputMethodComposesAndCommitsChinese) {
  BoxFixture f;
  f.box->SetText("");
  f.scene->PreeditText("zhou");
  EXPECT_EQ(f.box->Text(), "");
  EXPECT_EQ(f.box->PreeditText(), "zhou");
  f.scene->RenderToImage();  // draws the composition without a fault
  f.scene->CommitText(QString::fromUtf8("周"));
  f.scene->PreeditText("");
  EXPECT_EQ(f.box->Text(), QString::fromUtf8("周"));
  EXPECT_TRUE(f.box->PreeditText().isEmpty());

  // The same through Qt's own event, as an input method sends it to the window.
  QInputMethodEvent pre("jie", {});
  QCoreApplication::sendEvent(f.scene.get(), &pre);
  EXPECT_EQ(f.box->PreeditText(), "jie");
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8("杰伦"));
  QCoreApplication::sendEvent(f.scene.get(), &commit);
  EXPECT_EQ(f.box->Text(), QString::fromUtf8("周杰伦"));
  EXPECT_TRUE(f.box->PreeditText().isEmpty());
  EXPECT_TRUE(static_cast<QWidget*>(f.scene.get())->inputMethodQuery(Qt::ImEnabled).toBool());
}

// Text committed by an input method raises one key-up (key 0) once it is in the box, as a
// key release would, so a search run on key-up sees Chinese typed that way. Typed keys go
// up with their own release only.
TEST(HudTextBox, AnInputMethodCommitRaisesOneKeyUp) {
  BoxFixture f;
  f.box->SetText("");
  std::vector<std::pair<int, QString>> ups;  // key, the text the handler read
  f.box->OnKeyUp = [&](TvxObject*, uint16_t& key, QChar&, TShiftState) {
    ups.emplace_back(key, f.box->Text());
  };
  f.scene->PreeditText("zhou");
  EXPECT_TRUE(ups.empty());  // composing is no key-up
  f.scene->CommitText(QString::fromUtf8("周"));
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_EQ(ups[0], std::make_pair(0, QString::fromUtf8("周")));

  // Through Qt's event, a commit with the next composition begun.
  QInputMethodEvent commit("jie", {});
  commit.setCommitString(QString::fromUtf8("杰伦"));
  QCoreApplication::sendEvent(f.scene.get(), &commit);
  ASSERT_EQ(ups.size(), 2u);
  EXPECT_EQ(ups[1], std::make_pair(0, QString::fromUtf8("周杰伦")));
  QInputMethodEvent preeditOnly("jie", {});
  QCoreApplication::sendEvent(f.scene.get(), &preeditOnly);
  EXPECT_EQ(ups.size(), 2u);

  f.scene->PreeditText("");
  f.scene->KeyPress('A', QChar('a'));
  EXPECT_EQ(ups.size(), 2u);
  f.scene->KeyRelease('A', QChar('a'));
  ASSERT_EQ(ups.size(), 3u);
  EXPECT_EQ(ups[2], std::make_pair(int('A'), QString::fromUtf8("周杰伦a")));
}

TEST(HudTextBox, PointerPlacesTheCaretAndDragSelects) {
  BoxFixture f;
  f.box->SetText("abcdefghij");
  f.scene->Click(QPointF(11, 20));  // the very left
  EXPECT_EQ(f.box->CaretPosition(), 0);
  f.scene->PointerDown(QPointF(11, 20));
  f.scene->PointerMove(QPointF(215, 20));
  f.scene->PointerUp(QPointF(215, 20));
  EXPECT_EQ(f.box->SelText(), "abcdefghij");
}

TEST(TextEditModel, CaretNeverSplitsACharacter) {
  TextEditModel m;
  const QString clef = QString::fromUcs4(U"a\U0001D11Eb");  // a, a surrogate pair, b
  m.setText(clef);
  m.moveLeft(false);
  m.moveLeft(false);
  EXPECT_EQ(m.caret(), 1);
  m.setCaret(2);  // inside the pair: snapped back
  EXPECT_EQ(m.caret(), 1);
  m.setCaret(3);
  EXPECT_TRUE(m.backspace());
  EXPECT_EQ(m.text(), "ab");
  EXPECT_FALSE(m.insert(QString()));
}

TEST(TextEditModel, WordMovesSkipBlanks) {
  struct Case {
    const char* text;
    int from;
    bool right;
    int to;
  };
  const Case cases[] = {
      {"one two three", 13, false, 8}, {"one two three", 8, false, 4}, {"one two", 0, true, 4},
      {"one  two", 3, true, 5},        {"", 0, true, 0},
  };
  for (const Case& c : cases) {
    TextEditModel m;
    m.setText(c.text);
    m.setCaret(c.from);
    if (c.right) m.moveRight(false, true);
    else m.moveLeft(false, true);
    EXPECT_EQ(m.caret(), c.to) << c.text << " from " << c.from;
  }
}

}  // namespace
