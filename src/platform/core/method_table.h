#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class Component;

// The methods of one component class that may be scheduled by name. Each class that schedules
// calls lists them once:
//
//   const engine::MethodTable* schedulable_methods() const override {
//     static const auto table = engine::MethodTable::of<UIPanels>(
//         {{"ShowFail", &UIPanels::ShowFail}, {"ValidateInput", &UIPanels::ValidateInput}});
//     return &table;
//   }
class MethodTable {
 public:
  using Call = std::function<void(Component&)>;

  template <class T>
  static MethodTable of(std::initializer_list<std::pair<std::string_view, void (T::*)()>> methods) {
    MethodTable table;
    for (const auto& [name, method] : methods)
      table.entries_.push_back(
          {std::string(name), [method = method](Component& c) { (static_cast<T&>(c).*method)(); }});
    return table;
  }

  const Call* find(std::string_view name) const {
    for (const auto& entry : entries_)
      if (entry.first == name) return &entry.second;
    return nullptr;
  }

 private:
  std::vector<std::pair<std::string, Call>> entries_;
};

}  // namespace engine
