/*
 * Answers reads of the application object from one workbook collection that each instance creates
 * for itself, so workbooks of two instances never mix. A client may keep the returned collection
 * longer than the application, since both share ownership.
 */
#include "automation/SpreadsheetApplication.h"

#include "automation/MemberCall.h"
#include "automation/SpreadsheetWorkbook.h"
#include "automation/SpreadsheetWorkbooks.h"

namespace velkor {

namespace {

class SpreadsheetApplication : public AutomationObject {
 public:
  Variant Invoke(std::u16string_view member, CallKind kind,
                 std::span<const Argument> arguments) override {
    const MemberCall call(member, kind, arguments);
    if (call.Is(u"Workbooks")) {
      return Workbooks(call);
    }
    if (call.Is(u"ActiveWorkbook")) {
      call.Expect(CallKind::PropertyGet, 0);
      return Object(workbooks_->Active());
    }
    call.FailUnknown();
  }

 private:
  // The collection, or with a number the workbook of that number.
  Variant Workbooks(const MemberCall& call) const {
    if (call.PositionalCount() == 0) {
      // The count is already known to be 0; this refuses a wrong kind and named arguments.
      call.Expect(CallKind::PropertyGet, 0);
      return AutomationRef(workbooks_);
    }
    call.Expect(CallKind::PropertyGet, 1);
    auto workbook = workbooks_->Item(call.Integer(call.PositionalValue(0)));
    if (!workbook) {
      call.Fail(u"has no workbook of that number");
    }
    return AutomationRef(workbook);
  }

  static Variant Object(AutomationRef object) {
    // With no workbook open the result is an empty variant, not a null reference.
    return object ? Variant(std::move(object)) : Variant();
  }

  // The collection must be owned by a shared_ptr, because its Add gives each workbook a weak
  // reference to it.
  std::shared_ptr<SpreadsheetWorkbooks> workbooks_ = std::make_shared<SpreadsheetWorkbooks>();
};

}  // namespace

AutomationRef CreateSpreadsheetApplication() {
  return std::make_shared<SpreadsheetApplication>();
}

}  // namespace velkor
