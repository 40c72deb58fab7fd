// The independent reader is the judge of the format: an index written here,
// by inserts and removes or by a rebuild, must walk the same in Perl's
// XBase::Index, entry for entry.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>

#include "engine/ndx.h"
#include "ndx_fixture.h"
#include "tests/support/shell_quote.h"

namespace {

using engine::NdxFile;
using ndx_test::Entries;

// Runs the Perl walker; false (with the test skipped) when Perl or
// XBase::Index is missing.
bool perl_walk(const std::string& path, std::string* out) {
  // PLAXON_SOURCE_DIR comes from the build, so the walker script is found whatever directory the
  // test runs in.
  const std::string script = std::string(PLAXON_SOURCE_DIR) + "/tests/engine/ndx_walk.pl";
  const std::string listing = path + ".txt";
  using plaxon_test::shell_quoted;
  // Both paths go through the shell, hence the quoting. Perl's error output lands in the listing
  // too, so a failed walk can be explained from the same text.
  const std::string command =
      "/usr/bin/perl " + shell_quoted(script) + " " + shell_quoted(path) + " > " + shell_quoted(listing) + " 2>&1";
  const int rc = std::system(command.c_str());
  // The listing is read whether or not the walk succeeded, because the caller prints it when the
  // result is false.
  const auto bytes = ndx_test::read_bytes(listing);
  out->assign(bytes.begin(), bytes.end());
  return rc == 0;
}

// Must match the walker's output byte for byte: one line of eight header fields, then key, tab and
// record number for each entry in index order.
std::string expected_listing(const engine::NdxHeader& h, const Entries& entries, bool numeric) {
  std::ostringstream os;
  os << h.root << ' ' << h.block_count << ' ' << h.key_length << ' ' << h.keys_per_block << ' ' << (h.numeric ? 1 : 0)
     << ' ' << h.entry_size << ' ' << (h.unique ? 1 : 0) << ' ' << h.expression << '\n';
  for (const auto& [key, record] : entries) {
    if (numeric) {
      std::vector<char> buf(64);
      // Seventeen significant digits tell any two different doubles apart, so a key off by its
      // last bit shows up as a mismatch.
      std::snprintf(buf.data(), buf.size(), "%.17g", engine::ndx_key_number(key));
      os << buf.data();
    } else {
      // The padding blanks are printed as well, so they are compared along with the text.
      os << std::string(key.begin(), key.end());
    }
    os << '\t' << record << '\n';
  }
  return os.str();
}

struct ReaderCase {
  const char* name;
  bool numeric;
  int key_length;
  int entries;
  // Keys are drawn modulo this: 3000 entries over 40 keys give about 75 records to a key.
  int distinct_keys;
  bool rebuild;  // else built by inserts, with a third removed again
  bool unique = false;
  // Takes precedence over rebuild, and must not exceed entries because it is used as an offset
  // into them.
  int rebuilt_first = 0;  // > 0: these rebuilt, the rest appended after them
};

class NdxReaderTest : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(NdxReaderTest, PerlXBaseIndexWalksEveryEntryInOrder) {
  // Loads the module and does nothing else. With that settled here, a walk that fails further down
  // is a real failure and not a missing module.
  if (std::system("/usr/bin/perl -MXBase::Index -e 1 >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "perl XBase::Index missing";
  const ReaderCase& c = GetParam();
  ndx_test::ScratchDir dir;
  const std::string path = dir.file("WALK.NDX");
  std::unique_ptr<NdxFile> ndx;
  ASSERT_TRUE(NdxFile::create(path, c.numeric ? "ACC_NO" : "UPPER(ALLNAMES)", c.numeric, c.key_length, c.unique, &ndx).ok);

  // A fixed seed and a plain remainder give the same keys on every run.
  std::mt19937 rng(777);
  Entries all;
  for (int i = 0; i < c.entries; ++i) {
    const int v = static_cast<int>(rng() % static_cast<unsigned>(c.distinct_keys));
    std::vector<uint8_t> key;
    if (c.numeric) {
      // With 40 distinct keys this runs from -40 to 8.75 in steps of 1.25, so negative and
      // fractional keys are both covered.
      key = engine::ndx_number_key(v * 1.25 - 40);
    } else {
      // Scatters neighbouring values: 13 gives 102947, cut to 2947, so the key is "N2947". At most
      // six characters result, the shortest key length among the cases, so the resize pads and
      // never cuts.
      std::string s = "N" + std::to_string(v * 7919 % 100000);
      s.resize(static_cast<size_t>(c.key_length), ' ');
      key = ndx_test::text_key(s);
    }
    all.emplace_back(key, static_cast<uint32_t>(i + 1));
  }
  if (c.rebuilt_first > 0) {
    ASSERT_TRUE(ndx->rebuild(Entries(all.begin(), all.begin() + c.rebuilt_first)).ok);
    for (size_t i = size_t(c.rebuilt_first); i < all.size(); ++i) ASSERT_TRUE(ndx->insert(all[i].first, all[i].second).ok);
  } else if (c.rebuild) {
    ASSERT_TRUE(ndx->rebuild(all).ok);
  } else {
    // The unique case repeats keys, 2000 entries over at most 500, and still expects ok from each
    // insert and each remove.
    for (const auto& [key, record] : all) ASSERT_TRUE(ndx->insert(key, record).ok);
    for (size_t i = 0; i < all.size(); i += 3) ASSERT_TRUE(ndx->remove(all[i].first, all[i].second).ok);
  }
  Entries want;
  // The wanted list is what the index itself reports, so removed entries and dropped duplicates
  // need no separate model here.
  auto st = ndx->check(&want);
  ASSERT_TRUE(st.ok) << st.message;
  // The header is copied because the index object is destroyed before Perl opens the file.
  const engine::NdxHeader header = ndx->header();
  ndx.reset();

  std::string got;
  ASSERT_TRUE(perl_walk(path, &got)) << got;
  EXPECT_EQ(got, expected_listing(header, want, c.numeric));
}

INSTANTIATE_TEST_SUITE_P(
    Format, NdxReaderTest,
    ::testing::Values(ReaderCase{"numeric_inserted", true, 8, 3000, 40, false},
                      ReaderCase{"numeric_rebuilt", true, 8, 5000, 300, true},
                      ReaderCase{"character_inserted_deep", false, 100, 1500, 500, false},
                      ReaderCase{"character_rebuilt_deep", false, 100, 2000, 2000, true},
                      ReaderCase{"character_short_rebuilt", false, 6, 4000, 4000, true},
                      ReaderCase{"unique_inserted", true, 8, 2000, 500, false, true},
                      ReaderCase{"empty", true, 8, 0, 1, true},
                      ReaderCase{"numeric_appended_to_rebuilt", true, 8, 6000, 30, false, false, 5000},
                      ReaderCase{"character_appended_to_rebuilt", false, 6, 9000, 3000, false, false, 8500}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
