// Figures gathered per group (an account, a nominal code, a VAT code) by
// number, and the groups of the parts of a pass merged in key order.
#pragma once

#include <cstddef>
#include <map>
#include <vector>

// Figures per group in one part of a pass: groups of the usual keys (0 to
// 1023) by number, any others by key.
template <class Figures>
class GroupTable {
 public:
  Figures& at(long key) {
    if (key >= 0 && key < kDense) {
      if (size_t(key) >= dense_.size()) dense_.resize(size_t(key) + 1);
      Slot& s = dense_[size_t(key)];
      s.used = true;
      return s.figures;
    }
    return sparse_[key];
  }
  // `visit(key, figures)` for each group, in key order.
  template <class Visit>
  void each(Visit visit) const {
    auto sparse = sparse_.begin();
    for (; sparse != sparse_.end() && sparse->first < 0; ++sparse) visit(sparse->first, sparse->second);
    for (size_t k = 0; k < dense_.size(); ++k)
      if (dense_[k].used) visit(long(k), dense_[k].figures);
    for (; sparse != sparse_.end(); ++sparse) visit(sparse->first, sparse->second);
  }
  // Adds this part's groups to `into`, each by Figures::add.
  void add_to(std::map<long, Figures>* into) const {
    for (size_t k = 0; k < dense_.size(); ++k)
      if (dense_[k].used) (*into)[long(k)].add(dense_[k].figures);
    for (const auto& [key, figures] : sparse_) (*into)[key].add(figures);
  }

 private:
  static constexpr long kDense = 1024;
  struct Slot {
    bool used = false;
    Figures figures;
  };
  std::vector<Slot> dense_;
  std::map<long, Figures> sparse_;
};

// The groups of all parts, in key order, each summed in part order.
template <class Figures, class Part>
std::map<long, Figures> merge_groups(const std::vector<Part>& parts,
                                     GroupTable<Figures> Part::*groups) {
  std::map<long, Figures> merged;
  for (const Part& p : parts) (p.*groups).add_to(&merged);
  return merged;
}
