/*
 * Writes automation calls down as text and answers reads with new objects that record in the same
 * way. The server and its objects share one log, so calls at any depth land in one list in the
 * order they were made. The log refers to the objects weakly, so it can count those still held
 * without keeping them alive itself.
 */
#include "RecordingServer.h"

#include "platform/Utf.h"

namespace velkor::test {

namespace {

// Joins the names of the flags that are set, so a call that is both Method and PropertyGet gives
// "method|get".
std::string KindText(CallKind kind) {
  std::string text;
  for (const auto& [flag, name] :
       {std::pair{CallKind::Method, "method"}, std::pair{CallKind::PropertyGet, "get"},
        std::pair{CallKind::PropertyPut, "put"}}) {
    if (Includes(kind, flag)) {
      text += text.empty() ? name : std::string("|") + name;
    }
  }
  return text;
}

std::string ValueText(const Variant& value) {
  if (const auto* integer = std::get_if<std::int32_t>(&value)) {
    return std::to_string(*integer);
  }
  if (const auto* text = std::get_if<std::u16string>(&value)) {
    // Named first: GCC 12 at -O3 warns falsely of overlapping copies when a
    // literal is prepended to a temporary string.
    const std::string utf8 = ToUtf8(*text);
    return "\"" + utf8 + "\"";
  }
  return std::holds_alternative<std::monostate>(value) ? "empty" : "object";
}

// A named argument is written with its name: the integer 1 followed by a text x named Format gives
// (1, Format:="x").
std::string ArgumentsText(std::span<const Argument> arguments) {
  std::string text;
  for (const Argument& argument : arguments) {
    text += text.empty() ? "" : ", ";
    text += argument.Name.empty() ? "" : ToUtf8(argument.Name) + ":=";
    text += ValueText(argument.Value);
  }
  return "(" + text + ")";
}

class RecordingObject : public AutomationObject {
 public:
  RecordingObject(std::string name, std::shared_ptr<RecordingServer::Log> log)
      : name_(std::move(name)), log_(std::move(log)) {}

  Variant Invoke(std::u16string_view member, CallKind kind,
                 std::span<const Argument> arguments) override {
    const std::string call = ToUtf8(member) + ArgumentsText(arguments);
    // Recorded before the failure below, so a failing call is the last line of the log.
    log_->calls.push_back(name_ + " " + call + " " + KindText(kind));
    if (member == log_->failingMember) {
      throw UnknownMember(member);
    }
    if (!Includes(kind, CallKind::PropertyGet)) {
      return {};
    }
    // The name carries the arguments too: reading cells with 1 and 2 on "app" gives "app.cells(1,
    // 2)".
    auto object = std::make_shared<RecordingObject>(name_ + "." + call, log_);
    log_->objects.push_back(object);
    return AutomationRef(object);
  }

 private:
  std::string name_;
  std::shared_ptr<RecordingServer::Log> log_;
};

}  // namespace

RecordingServer::RecordingServer(std::u16string failingMember)
    : log_(std::make_shared<Log>(Log{std::move(failingMember), {}, {}})) {}

AutomationRef RecordingServer::Start() {
  auto application = std::make_shared<RecordingObject>("app", log_);
  log_->objects.push_back(application);
  return application;
}

int RecordingServer::ObjectsAlive() const {
  int alive = 0;
  for (const auto& object : log_->objects) {
    alive += object.expired() ? 0 : 1;
  }
  return alive;
}

}  // namespace velkor::test
