/*
 * Drives the sheet that picks the auto play sound and checks what it accepts, shows and stores.
 * Sound files are written to temporary directories, handed over through the open panel's `chosen`
 * answer, and judged by the alerts and the path field. One test reads WAV headers directly through
 * ZKPreferences; the last two follow a stored path from one controller to the next. There a new
 * controller is made after the preference changes, because its first selection comes from the
 * stored path.
 */
#include <gtest/gtest.h>

#include "app/ZKPrefAutoPlaySoundSelectWindowController.h"
#include "app/ZKSettingsControls.h"
#include "app/settings/SettingsFixture.h"
#include "foundation/ZKPreferences.h"
#include "foundation/ZKWaveFile.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/TextField.h"

namespace {

class SoundSheet : public settingstest::SettingsTest {
 protected:
  ZKPreferences& prefs() { return ZKPreferences::sharedPreferences(); }
  // An AIFF file of 8-bit mono frames at 8000 Hz: no WAV, so the player decides.
  static QString writeAiff(const std::string& name, uint32_t frames) {
    QByteArray b;
    // Big-endian counterpart of the fixture's little-endian writer: be(18, 4) appends 00 00 00 12.
    auto be = [&](uint32_t v, int n) {
      for (int i = n - 1; i >= 0; --i) b.append(char((v >> (8 * i)) & 0xFF));
    };
    b.append("FORM");
    // The form size leaves out its own 8-byte header: 4 for the type, 26 for COMM (8 + 18), 16 for
    // the SSND header and its two zero fields, then a byte a frame. For 4000 frames that is 4046.
    be(4 + 26 + 16 + frames, 4);
    b.append("AIFFCOMM");
    be(18, 4);
    be(1, 2);       // mono
    be(frames, 4);  // sample frames
    be(8, 2);       // bits per sample
    b.append(QByteArray("\x40\x0b\xfa\x00\x00\x00\x00\x00\x00\x00", 10));  // 8000 as 80-bit extended
    b.append("SSND");
    be(8 + frames, 4);
    be(0, 4);
    be(0, 4);
    // A ramp rather than silence, masked to 0..127 so that samples stay non-negative as signed
    // bytes: frame 19 gives 133 & 127 = 5.
    for (uint32_t i = 0; i < frames; ++i) b.append(char((i * 7) & 0x7F));
    return writeFile(name, b);
  }
};

TEST_F(SoundSheet, UserFilesAreAcceptedByLengthAndContent) {
  ZKPrefAutoPlaySoundSelectWindowController c;
  // At 8000 bytes a second the first three last 0.5 s, 1.5 s and 2 s, so the limit lies above 1.5
  // s and 2 s is already refused. A missing and an empty data chunk share one refusal. A zero rate
  // gives no length to compute and is refused like a file that is no sound.
  struct Case {
    QString path;
    const char* refusal;  // null: accepted
  } cases[] = {{writeWave("half.wav", 8000, 4000), nullptr},
               {writeWave("one-and-a-half.wav", 8000, 12000), nullptr},
               {writeWave("two.wav", 8000, 16000), "Sound file is too long for auto play"},
               {writeWave("no-data.wav", 8000, -1), "Contains no sound track"},
               {writeWave("empty-data.wav", 8000, 0), "Contains no sound track"},
               {writeWave("no-rate.wav", 0, 100), "Can't import as sound file"},
               {writeFile("text.wav", "just some words, not a sound"), "Can't import as sound file"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.path.toStdString());
    alerts.clear();
    c.matrix()->clickCellAtRow(1, 0);
    // Emptied so that a path found afterwards was put there by this round.
    c.pathField()->setStringValue(QString());
    chosen = {k.path};
    c.pathButtonSelected(nullptr);
    if (k.refusal) {
      EXPECT_EQ(alerts, QStringList{ZKSettingsControls::text(k.refusal)});
      EXPECT_EQ(c.pathField()->stringValue(), QString());
    } else {
      EXPECT_TRUE(alerts.isEmpty());
      EXPECT_EQ(c.pathField()->stringValue(), k.path);
    }
  }
}

// Any sound file the player opens will do, not only WAV files.
TEST_F(SoundSheet, OtherSoundFilesAreAskedOfThePlayer) {
  // The media backend that decodes plain PCM everywhere; it takes effect
  // when this is the process's first player (as under ctest).
  if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
  for (const char* type : {"wav", "aiff", "mp3", "ogg", "flac"})
    EXPECT_TRUE(ZKPrefAutoPlaySoundSelectWindowController::soundFileTypes().contains(QLatin1String(type))) << type;
  // Whether AIFF decodes depends on the machine's backend, so a 0.1 s probe (800 frames) decides
  // between running and skipping.
  if (!ZKPrefAutoPlaySoundSelectWindowController::soundFileInfo(writeAiff("probe.aiff", 800)).opens)
    GTEST_SKIP() << "the media player here decodes no AIFF file";
  ZKPrefAutoPlaySoundSelectWindowController c;
  // The same limit holds for files read by the player: 4000 frames are 0.5 s, 24000 are 3 s.
  struct Case {
    QString path;
    const char* refusal;
  } cases[] = {{writeAiff("half.aiff", 4000), nullptr},
               {writeAiff("three.aiff", 24000), "Sound file is too long for auto play"},
               {writeFile("words.ogg", "just some words, not a sound"), "Can't import as sound file"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.path.toStdString());
    alerts.clear();
    c.matrix()->clickCellAtRow(1, 0);
    c.pathField()->setStringValue(QString());
    chosen = {k.path};
    c.pathButtonSelected(nullptr);
    if (k.refusal) {
      EXPECT_EQ(alerts, QStringList{ZKSettingsControls::text(k.refusal)});
      EXPECT_EQ(c.pathField()->stringValue(), QString());
    } else {
      EXPECT_TRUE(alerts.isEmpty()) << alerts.join(u' ').toStdString();
      EXPECT_EQ(c.pathField()->stringValue(), k.path);
    }
  }
}

TEST_F(SoundSheet, ChunkSizesBeyondTheFileAreCutToIt) {
  // A data chunk that claims 4 GiB but holds 100 bytes is 100 bytes long.
  QByteArray b("RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0data\xff\xff\xff\xff", 44);
  b.append(QByteArray(100, '\x80'));
  const ZKWaveInfo info = ZKPreferences::waveInfoOfFile(writeFile("huge.wav", b));
  EXPECT_TRUE(info.valid);
  EXPECT_EQ(info.byteRate, 8000u);
  EXPECT_EQ(info.dataSize, 100);
  // A chunk whose size runs past the end ends the walk without a data chunk.
  QByteArray skip("RIFF\0\0\0\0WAVEjunk\xf0\xff\xff\xff", 20);
  // The chunk size 0xfffffff0 added to the 20 bytes read so far would wrap to 4 in 32-bit
  // arithmetic and send the walk backwards instead of past the end.
  EXPECT_FALSE(ZKPreferences::waveInfoOfFile(writeFile("skip.wav", skip)).hasData);
}

TEST_F(SoundSheet, StoredPathSelectsItsChoice) {
  const QStringList builtins = prefs().builtinAutoPlaySoundFiles();
  // Two are needed so that index 1 can be told from the default index 0.
  ASSERT_GE(builtins.size(), 2);
  {
    ZKPrefAutoPlaySoundSelectWindowController c;  // nothing stored
    EXPECT_EQ(c.matrix()->selectedRow(), 0);
    EXPECT_EQ(c.builtinPopup()->indexOfSelectedItem(), 0);
    EXPECT_TRUE(c.builtinPopup()->isEnabled());
    EXPECT_FALSE(c.pathField()->isEnabled());
  }
  // Upper case shows that a built-in path is matched without regard to case.
  prefs().setAutoSoundFilePath(builtins[1].toUpper());
  {
    ZKPrefAutoPlaySoundSelectWindowController c;
    EXPECT_EQ(c.matrix()->selectedRow(), 0);
    EXPECT_EQ(c.builtinPopup()->indexOfSelectedItem(), 1);
    EXPECT_EQ(c.pathField()->stringValue(), QString());
  }
  const QString own = writeWave("own.wav", 8000, 800);
  prefs().setAutoSoundFilePath(own);
  ZKPrefAutoPlaySoundSelectWindowController c;
  EXPECT_EQ(c.matrix()->selectedRow(), 1);
  EXPECT_EQ(c.pathField()->stringValue(), own);
  EXPECT_FALSE(c.builtinPopup()->isEnabled());
  EXPECT_TRUE(c.pathButton()->isEnabled());
}

TEST_F(SoundSheet, OkStoresTheChoiceAndAnEmptyPathFallsBackToTheBuiltIn) {
  const QStringList builtins = prefs().builtinAutoPlaySoundFiles();
  ASSERT_FALSE(builtins.isEmpty());
  const QString own = writeWave("mine.wav", 8000, 800);
  {
    ZKPrefAutoPlaySoundSelectWindowController c;
    c.matrix()->clickCellAtRow(1, 0);
    c.pathField()->setStringValue(own);
    c.okButtonSelected(nullptr);
    EXPECT_EQ(prefs().autoSoundFilePath(), own);
  }
  {
    ZKPrefAutoPlaySoundSelectWindowController c;
    // The window opens on the user's own file, stored just above; with the field emptied, OK
    // stores the first built-in and not an empty path.
    c.pathField()->setStringValue(QString());
    c.okButtonSelected(nullptr);
    EXPECT_EQ(prefs().autoSoundFilePath(), builtins[0]);
  }
  ZKPrefAutoPlaySoundSelectWindowController c;
  c.matrix()->clickCellAtRow(1, 0);
  c.pathField()->setStringValue(own);
  // Cancel drops the typed path, so the built-in stored in the block above remains.
  c.cancelButtonSelected(nullptr);
  EXPECT_EQ(prefs().autoSoundFilePath(), builtins[0]);
}

}  // namespace
