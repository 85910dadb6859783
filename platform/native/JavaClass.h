// JavaClass: the Java bridge, standing in for the app's Java side. A class
// is looked up by its full name; static calls take text arguments, static
// fields hold objects, and objects take instance calls. The classes are
// the scripted native side's:
//   - the activity classes (NativeScript::activityClasses, by default
//     "<package identifier>.MainActivity") with the activity's static
//     methods, each taking one text or none;
//   - the player's activity class (NativeScript::playerActivityClass) with
//     the static field "currentActivity": the current activity, whose
//     "packageManager()" gives the package manager, whose
//     "packageInfo(name, flags)" gives the package's information when the
//     package is installed and fails (NotFoundError) when it is not.
// Every call that reaches a method or field is recorded (NativeSide). An
// unknown class, method or field is an engine::NotFoundError, and any use
// off Android an engine::StateError, each naming the class and member.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace engine::native {

using JavaArg = std::variant<std::string, std::int32_t>;

class JavaObject {
 public:
  JavaObject() = default;  // Java's null
  explicit JavaObject(std::string kind) : kind_(std::move(kind)) {}

  bool IsNull() const { return kind_.empty(); }
  const std::string& Kind() const { return kind_; }
  // Calls an instance method; the result may be null. Throws as JavaClass does.
  JavaObject Call(const std::string& method, const std::vector<JavaArg>& args = {}) const;

 private:
  std::string kind_;
};

class JavaClass {
 public:
  // Looks the class up; throws StateError off Android, NotFoundError for an unknown class.
  explicit JavaClass(std::string fullName);

  const std::string& Name() const { return name_; }
  // Calls a static method that returns nothing.
  void CallStatic(const std::string& method, const std::vector<std::string>& args = {}) const;
  // Reads a static field that holds an object.
  JavaObject GetStatic(const std::string& field) const;

 private:
  std::string name_;
};

}  // namespace engine::native
