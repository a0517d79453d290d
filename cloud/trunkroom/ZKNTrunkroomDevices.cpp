// The devices registered to the account, and the dealers.
#include "cloud/ZKNTrunkErrors.h"
#include "cloud/trunkroom/ZKNTrunkDeviceImpl.h"
#include "cloud/trunkroom/ZKNTrunkroomImpl.h"
#include "foundation/ZKNUtilityAdditions.h"
#include "platform/core/RunLoop.h"

using platform::Error;

// The one place that fills devices_; the registration calls below come back here to renew it.
// Lines that do not parse are dropped, so the list can be shorter than the reply.
void ZKNTrunkroomImpl::updateRegisteredDevices(bool synchronous, MessageCompletion completion) {
  auto self = shared_from_this();
  dispatch(makeConnection(QStringLiteral("get_devicelist.asp")), synchronous,
           [self, completion](const ZKNTrunkConnection& r, const QString& message, const Error& error) {
             // Emptied whatever the outcome: callers that need it reload it.
             self->devices_.clear();
             if (!error)
               for (const QString& line : ZKNTrunkCountListRecords(r.receivedValues()))
                 if (auto device = ZKNTrunkDeviceImpl::fromString(line)) self->devices_.push_back(device);
             if (completion) completion(message, error);
           });
}

// Shared end of registering, unregistering and renaming: send the change, then load the list again
// instead of editing it locally. The completion gets the outcome of that reload, so an error may
// follow a change that the server has accepted.
void ZKNTrunkroomImpl::deviceChange(std::shared_ptr<ZKNTrunkConnection> connection, MessageCompletion completion) {
  auto self = shared_from_this();
  sendConnection(std::move(connection),
                 [self, completion](const ZKNTrunkConnection&, const QString& message, const Error& error) {
                   if (error) {
                     if (completion) completion(message, error);
                     return;
                   }
                   self->updateRegisteredDevices(false, completion);
                 });
}

void ZKNTrunkroomImpl::registerDevice(const QString& name, MessageCompletion completion) {
  auto c = makeConnection(QStringLiteral("regist_device.asp"));
  c->addParameterValue(name, QStringLiteral("name"));
  deviceChange(c, std::move(completion));
}

void ZKNTrunkroomImpl::unregisterDevice(const QString& pcid, MessageCompletion completion) {
  auto c = makeConnection(QStringLiteral("remove_device.asp"));
  c->addParameterValue(pcid, QStringLiteral("pcid"));
  deviceChange(c, std::move(completion));
}

void ZKNTrunkroomImpl::renameDevice(const QString& pcid, const QString& name, MessageCompletion completion) {
  auto c = makeConnection(QStringLiteral("rename_device.asp"));
  c->addParameterValue(pcid, QStringLiteral("pcid"));
  c->addParameterValue(name, QStringLiteral("name"));
  deviceChange(c, std::move(completion));
}

// A copy of the list: a later reload clears devices_ but not what the caller holds.
ZKNTrunkDeviceList ZKNTrunkroomImpl::registeredDevices() const {
  return ZKNTrunkDeviceList(devices_.begin(), devices_.end());
}

// The index is unsigned, so the upper bound is the only check needed; beyond it the result is
// null.
std::shared_ptr<ZKNTrunkDevice> ZKNTrunkroomImpl::registeredDeviceAtIndex(quint64 index) const {
  return index < devices_.size() ? devices_[index] : nullptr;
}

// Answers from the cache alone, so it is false before the first load and after a failed one.
bool ZKNTrunkroomImpl::isSelfDeviceRegistered() const {
  for (const auto& device : devices_)
    if (device->isSelfDevice()) return true;
  return false;
}

void ZKNTrunkroomImpl::isSelfDeviceRegistered(std::function<void(bool)> completion) {
  auto self = shared_from_this();
  if (!devices_.empty()) {
    // Deferred even though the list is at hand, so the completion runs after this call has
    // returned. The answer is worked out when the block runs and reflects a reload made in
    // between.
    platform::RunLoop::mainQueueAsync([self, completion] { if (completion) completion(self->isSelfDeviceRegistered()); });
    return;
  }
  // The error is not passed on: a failed load leaves the list empty and so reports false.
  updateRegisteredDevices(false, [self, completion](const QString&, const Error&) {
    if (completion) completion(self->isSelfDeviceRegistered());
  });
}

void ZKNTrunkroomImpl::getBtoBShopList(DealersCompletion completion) {
  sendConnection(makeConnection(QStringLiteral("get_btobshoplist.asp")),
                 [completion](const ZKNTrunkConnection& r, const QString& message, const Error& error) {
                   // The dealers are not cached; each call asks the server, and a failure gives an
                   // empty list beside the error.
                   const ZKNTrunkDealerList dealers = error ? ZKNTrunkDealerList() : ZKNTrunkDealers(r.receivedValues());
                   if (completion) completion(dealers, message, error);
                 });
}

void ZKNTrunkroomImpl::registerReview(MessageCompletion completion) {
  sendConnection(makeConnection(QStringLiteral("regist_revuser.asp")),
                 [completion](const ZKNTrunkConnection&, const QString& message, const Error& error) {
                   // The reply's values are not read; message and error are the whole result.
                   if (completion) completion(message, error);
                 });
}
