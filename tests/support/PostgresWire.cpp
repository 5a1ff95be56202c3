/*
 * Puts together and takes apart PostgreSQL's messages for a script that plays the server. The
 * script calls ReadStartup first, may ask for a password, sends LetIn, and then answers each
 * ReadStatement with NoRows. LetIn and NoRows only build bytes, which the script must send itself.
 */
#include "support/PostgresWire.h"

namespace velkor::test {

namespace {

constexpr std::uint32_t kSslRequest = 80877103;
constexpr std::uint32_t kGssEncryptionRequest = 80877104;
constexpr std::uint32_t kInt4Type = 23;

// Highest byte first: 00 00 01 02 gives 258. The cast keeps bytes above 7F from spreading their
// sign.
std::uint32_t Integer(std::string_view bytes) {
  std::uint32_t value = 0;
  for (const char c : bytes.substr(0, 4))
    value = value << 8 | static_cast<unsigned char>(c);
  return value;
}

void AppendInteger(std::string& bytes, std::uint32_t value, int size = 4) {
  for (int shift = (size - 1) * 8; shift >= 0; shift -= 8)
    bytes.push_back(static_cast<char>(value >> shift & 0xFF));
}

// The length counts its own four bytes but not the type: 'Z' with the body "I" carries 5 and takes
// six bytes.
std::string Message(char type, std::string_view body) {
  std::string message(1, type);
  AppendInteger(message, static_cast<std::uint32_t>(body.size() + 4));
  message.append(body);
  return message;
}

std::string IntegerText(std::uint32_t value) {
  std::string bytes;
  AppendInteger(bytes, value);
  return bytes;
}

// One message of the client after the start-up: its type, or nothing.
std::optional<char> ReadMessage(ScriptedConnection& connection) {
  const std::optional<std::string> head = connection.ReadBytes(5);
  if (!head || !connection.ReadBytes(Integer(head->substr(1)) - 4))
    return std::nullopt;
  return (*head)[0];
}

}  // namespace

bool ReadStartup(ScriptedConnection& connection) {
  for (;;) {
    const std::optional<std::string> length = connection.ReadBytes(4);
    if (!length)
      return false;
    // A start-up message has no type byte, so its length comes first.
    const std::optional<std::string> body = connection.ReadBytes(Integer(*length) - 4);
    if (!body)
      return false;
    const std::uint32_t code = Integer(*body);
    if (code != kSslRequest && code != kGssEncryptionRequest)
      return true;
    // A bare byte, not a framed message. The client may then ask for the other encryption or send
    // its real start-up, hence the loop.
    connection.Send("N");
  }
}

std::optional<std::string> AskPasswordInClearText(ScriptedConnection& connection) {
  connection.Send(Message('R', IntegerText(3)));
  const std::optional<std::string> head = connection.ReadBytes(5);
  if (!head || (*head)[0] != 'p')
    return std::nullopt;
  std::optional<std::string> password = connection.ReadBytes(Integer(head->substr(1)) - 4);
  // The password travels with a closing zero byte, which is not part of it.
  if (password && password->ends_with('\0'))
    password->pop_back();
  return password;
}

std::string LetIn() {
  return Message('R', IntegerText(0)) + Message('K', IntegerText(4242) + IntegerText(1)) +
         Message('Z', "I");
}

bool ReadStatement(ScriptedConnection& connection) {
  for (;;) {
    const std::optional<char> type = ReadMessage(connection);
    if (!type)
      return false;
    // 'S' ends an extended statement; the parse, bind and other messages before it are read and
    // dropped.
    if (*type == 'S' || *type == 'Q')
      return true;
  }
}

std::string NoRows(std::string_view column) {
  std::string field(column);
  field.push_back('\0');
  AppendInteger(field, 0);           // no table
  AppendInteger(field, 0, 2);        // no column of one
  AppendInteger(field, kInt4Type);   // integer
  AppendInteger(field, 4, 2);        // of four bytes
  AppendInteger(field, 0xFFFFFFFF);  // no modifier
  AppendInteger(field, 0, 2);        // as text
  std::string description;
  // The count of columns, in two bytes.
  AppendInteger(description, 1, 2);
  description += field;
  return Message('1', "") + Message('2', "") + Message('T', description) +
         Message('C', std::string("SELECT 0") + '\0') + Message('Z', "I");
}

}  // namespace velkor::test
