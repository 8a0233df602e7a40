// The record of which input made which output, as it goes to the home folder
// and comes back: names with every escaped character, damaged lines skipped,
// outputs no longer the file that was made left out.
#include "layerforge/output_names.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/file.h"
#include "platform/file_identity.h"

namespace {

std::string Scratch(const std::string& name) {
  return std::string(::testing::TempDir()) + "/" + name;
}

void Put(const std::string& path, const std::string& bytes) {
  File f;
  ASSERT_EQ(0, f.Open(path.c_str(), FileMode::kWrite, false));
  f.Write(bytes.data(), bytes.size());
  ASSERT_EQ(0, f.Close());
}

const uint8_t* Bytes(const std::string& text) {
  return reinterpret_cast<const uint8_t*>(text.data());
}

TEST(OutputRecordFile, RoundTripKeepsOddNamesAndDropsChangedOutputs) {
#ifdef _WIN32
  std::string kept = Scratch("a b.mp2");  // its folder's backslashes are escaped all the same
#else
  std::string kept = Scratch("a\\b\tc\nd\re.mp2");
#endif
  std::string changed = Scratch("changed.mp2");
  Put(kept, "one");
  Put(changed, "two");
  FileIdentity keptId, changedId;
  ASSERT_EQ(0, GetFileIdentity(kept.c_str(), &keptId));
  ASSERT_EQ(0, GetFileIdentity(changed.c_str(), &changedId));
  OutputRecord record;
  record.Made(kept, "/in/x\\y\t.wav", keptId);
  record.Made(changed, "/in/changed.wav", changedId);
  Put(changed, "rewritten by someone else");

  std::string path = Scratch("Layerforge.outputs");
  ASSERT_EQ(0, record.Save(path.c_str()));
  OutputRecord loaded;
  loaded.Load(path.c_str());
  ASSERT_NE(nullptr, loaded.MadeFrom(kept));
  EXPECT_EQ("/in/x\\y\t.wav", *loaded.MadeFrom(kept));
  EXPECT_EQ(nullptr, loaded.MadeFrom(changed));
}

TEST(OutputRecordFile, DamagedTextsAddNothingAndNeverReadOutside) {
  std::string target = Scratch("out.mp2");
  Put(target, "x");
  FileIdentity id;
  ASSERT_EQ(0, GetFileIdentity(target.c_str(), &id));
  std::string escaped;
  for (char c : target) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
  std::string good = std::to_string(id.device) + " " + std::to_string(id.fileId) + " " +
                     std::to_string(id.size) + " " + std::to_string(id.modified) + " " + escaped +
                     "\t/in/a.wav";
  const std::string cases[] = {
      "",
      "Layerforge outputs 1",                                  // no line feed
      "Layerforge outputs 2\n" + good + "\n",                  // another format
      "Layerforge outputs 1\n" + good,                         // the line cut short
      "Layerforge outputs 1\n1 2 3\n",                         // too few fields
      "Layerforge outputs 1\n1 2 3 4 " + target + "\n",        // no input
      "Layerforge outputs 1\n1 2 3 4 \\q\t/in/a.wav\n",        // unknown escape
      "Layerforge outputs 1\n1 2 3 4 a\\\t/in/a.wav\n",        // lone backslash
      "Layerforge outputs 1\n99999999999999999999999 2 3 4 a\t/in/a.wav\n",
  };
  for (const std::string& text : cases) {
    OutputRecord record;
    std::string copy = text;  // exactly its bytes: a sanitizer sees any read past them
    record.Parse(Bytes(copy), copy.size());
    EXPECT_EQ(nullptr, record.MadeFrom(target)) << text;
  }
  OutputRecord record;
  std::string text = "Layerforge outputs 1\n" + good + "\n";
  record.Parse(Bytes(text), text.size());
  ASSERT_NE(nullptr, record.MadeFrom(target));
  EXPECT_EQ("/in/a.wav", *record.MadeFrom(target));
}

}  // namespace
