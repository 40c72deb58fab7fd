/*
 * Sorts a command's words from left to right into plain words and options, then checks how many
 * plain words there are. The result is built locally and handed over at the end, so after a
 * failure *parsed is unchanged and *error holds the reason.
 */
#include "tools/books_arguments.h"

bool books_parse_arguments(const std::vector<std::string>& words, const books_option_spec& spec,
                           size_t least_plain, size_t most_plain, books_arguments* parsed,
                           std::string* error) {
  books_arguments result;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word.empty()) {
      *error = "an empty word was given";
      return false;
    }
    // A lone "-" counts as a plain word.
    if (word.size() > 1 && word[0] == '-') {
      const bool takes_value = spec.with_value.count(word) != 0;
      if (!takes_value && spec.switches.count(word) == 0) {
        *error = "unknown option '" + word + "'";
        return false;
      }
      if (result.has(word)) {
        *error = word + " given twice";
        return false;
      }
      std::string value;
      if (takes_value) {
        if (i + 1 == words.size() || words[i + 1].empty()) {
          *error = word + " needs a value";
          return false;
        }
        // The next word is taken as the value even when it starts with a dash: in "-o --cash",
        // "--cash" is the value of -o.
        value = words[++i];
      }
      result.options[word] = value;
      continue;
    }
    result.plain.push_back(word);
  }
  if (result.plain.size() > most_plain) {
    *error = "too many words: '" + result.plain[most_plain] + "'";
    return false;
  }
  if (result.plain.size() < least_plain) {
    *error = least_plain - result.plain.size() == 1 && most_plain == least_plain
                 ? "a word is missing"
                 : "words are missing";
    return false;
  }
  *parsed = std::move(result);
  return true;
}
