#pragma once
// Skin changes travel from the skin window to every window that shows a
// background: one observer per process, created on first use, and any
// number of receivers. A receiver leaves the observer when it is destroyed,
// so a broadcast never reaches a window that is gone.
//
// UI thread only.

#include <QString>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/dui/types.h"

namespace shell::skin {

struct SkinChangedParam {
  bool colourFlag = false;  // true: a plain colour, no picture
  dui::ARGB colour = 0;     // background colour as the window library takes it
  QString image;            // a picture under the skin folder, or a file path
};

template <typename R, typename P>
class ReceiverImpl;

template <typename R, typename P>
class ObserverImpl {
 public:
  static ObserverImpl& Instance() {
    static ObserverImpl observer;
    return observer;
  }
  ObserverImpl(const ObserverImpl&) = delete;
  ObserverImpl& operator=(const ObserverImpl&) = delete;

  // A receiver joins once, however often it asks.
  void AddReceiver(ReceiverImpl<R, P>* receiver) {
    if (receiver && !Has(receiver)) receivers_.push_back(receiver);
  }
  void RemoveReceiver(ReceiverImpl<R, P>* receiver) {
    receivers_.erase(std::remove(receivers_.begin(), receivers_.end(), receiver), receivers_.end());
  }
  bool Has(const ReceiverImpl<R, P>* receiver) const {
    return std::find(receivers_.begin(), receivers_.end(), receiver) != receivers_.end();
  }
  std::size_t ReceiverCount() const { return receivers_.size(); }

  // Calls every receiver in the order they joined. A receiver that leaves
  // (or is destroyed) during the broadcast is not called afterwards.
  void Broadcast(const P& param) {
    const std::vector<ReceiverImpl<R, P>*> snapshot = receivers_;
    for (ReceiverImpl<R, P>* r : snapshot) {
      if (Has(r)) r->Receive(param);
    }
  }

 private:
  ObserverImpl() = default;
  std::vector<ReceiverImpl<R, P>*> receivers_;
};

template <typename R, typename P>
class ReceiverImpl {
 public:
  ReceiverImpl() = default;
  ReceiverImpl(const ReceiverImpl&) = delete;
  ReceiverImpl& operator=(const ReceiverImpl&) = delete;
  virtual ~ReceiverImpl() { Leave(); }

  virtual R Receive(const P& param) = 0;

  void Join() { ObserverImpl<R, P>::Instance().AddReceiver(this); }
  void Leave() { ObserverImpl<R, P>::Instance().RemoveReceiver(this); }
  bool Joined() const { return ObserverImpl<R, P>::Instance().Has(this); }
};

using SkinObserver = ObserverImpl<int, SkinChangedParam>;
using SkinReceiver = ReceiverImpl<int, SkinChangedParam>;

}  // namespace shell::skin
