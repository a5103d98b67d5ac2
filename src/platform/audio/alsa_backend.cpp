/*
 * Finds the headset's sound cards under sysfs, drives the "Mic" mixer element of a chosen card
 * through ALSA, and offers a udev descriptor that becomes readable when sound devices change. A
 * card is named by a key built from its USB device path and serial. Each mixer call resolves the
 * key to the current card number by a fresh scan, then reuses or reopens a cached mixer for it.
 * Operations run through WithMixer, which retries once on a reopened mixer when the operation
 * returns an ALSA error.
 */
#include "platform/audio/alsa_backend.h"

#include <alsa/asoundlib.h>
#include <dirent.h>
#include <libudev.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/audio/conf_lib.h"
#include "platform/sys/debug_output.h"

namespace audio {
namespace {

// Returns the first line of a sysfs attribute with trailing spaces, CR and LF removed; a missing
// file gives an empty string.
std::string ReadAttribute(const std::string& path) {
  std::ifstream in(path);
  std::string value;
  std::getline(in, value);
  while (!value.empty() && (value.back() == '\n' || value.back() == ' ' || value.back() == '\r')) value.pop_back();
  return value;
}

std::string ReadLink(const std::string& path) {
  // One byte is kept spare and the string is built from the length readlink returns, so no
  // terminator is needed. An error or an empty target gives an empty string.
  char target[4096];
  const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
  if (n <= 0) return {};
  return std::string(target, static_cast<size_t>(n));
}

// "../../devices/pci.../sound/card1" -> "/devices/pci.../sound/card1"
std::string DevpathOfLink(const std::string& target) {
  const size_t at = target.find("devices/");
  if (at == std::string::npos) return {};
  return "/" + target.substr(at);
}

bool CardNumber(const char* name, int* number) {
  // Accepts only "card" followed by one or more digits and nothing else: "card12" gives 12, while
  // "card", "card1a" and "controlC0" are rejected.
  if (std::strncmp(name, "card", 4) != 0 || !name[4]) return false;
  int n = 0;
  for (const char* p = name + 4; *p; ++p) {
    // The n > 100000 check stops a long run of digits before n could overflow.
    if (*p < '0' || *p > '9' || n > 100000) return false;
    n = n * 10 + (*p - '0');
  }
  *number = n;
  return true;
}

snd_mixer_selem_channel_id_t ChannelId(snd_mixer_elem_t* elem, MixerSide side, int channel) {
  // A negative channel, or one the element lacks on that side, falls back to front left.
  if (channel < 0) return SND_MIXER_SCHN_FRONT_LEFT;
  const auto id = static_cast<snd_mixer_selem_channel_id_t>(channel);
  const bool has = side == MixerSide::Capture ? snd_mixer_selem_has_capture_channel(elem, id)
                                              : snd_mixer_selem_has_playback_channel(elem, id);
  return has ? id : SND_MIXER_SCHN_FRONT_LEFT;
}

}  // namespace

std::vector<SoundCard> FindHeadsetSoundCards(const std::string& sysRoot) {
  std::vector<SoundCard> cards;
  const std::string classDir = sysRoot + "/class/sound";
  DIR* dir = opendir(classDir.c_str());
  if (!dir) return cards;
  while (const dirent* entry = readdir(dir)) {
    int number = -1;
    if (!CardNumber(entry->d_name, &number)) continue;
    const std::string devpath = DevpathOfLink(ReadLink(classDir + "/" + entry->d_name));
    const std::string usbDevice = UsbDeviceOfSysfsPath(devpath);
    // Cards whose link does not lead to a USB device are skipped, and so are USB devices with
    // another vendor or product id.
    if (usbDevice.empty()) continue;
    const std::string usbDir = sysRoot + usbDevice;
    if (ReadAttribute(usbDir + "/idVendor") != kHeadsetUsbVendor ||
        ReadAttribute(usbDir + "/idProduct") != kHeadsetUsbProduct) {
      continue;
    }
    const std::string serial = ReadAttribute(usbDir + "/serial");
    // The key joins the USB path and the serial with '#', or is the path alone when there is no
    // serial, so it stays tied to the headset rather than to the card number.
    cards.push_back({serial.empty() ? usbDevice : usbDevice + "#" + serial, usbDevice, number});
  }
  closedir(dir);
  // readdir returns entries in no set order, so the cards are sorted by card number.
  std::sort(cards.begin(), cards.end(), [](const SoundCard& a, const SoundCard& b) { return a.cardIndex < b.cardIndex; });
  return cards;
}

struct AlsaBackend::Mixer {
  int cardIndex = -1;
  snd_mixer_t* handle = nullptr;
  snd_mixer_elem_t* mic = nullptr;

  ~Mixer() {
    if (handle) snd_mixer_close(handle);
  }

  // A failure after snd_mixer_open leaves handle set, and the destructor closes it. A card without
  // a "Mic" element also counts as a failure.
  bool Open(int card) {
    cardIndex = card;
    const std::string name = "hw:" + std::to_string(card);
    if (snd_mixer_open(&handle, 0) < 0) return false;
    if (snd_mixer_attach(handle, name.c_str()) < 0 || snd_mixer_selem_register(handle, nullptr, nullptr) < 0 ||
        snd_mixer_load(handle) < 0) {
      sys::DebugOutF("audio: cannot open the mixer of %s", name.c_str());
      return false;
    }
    snd_mixer_selem_id_t* sid = nullptr;
    snd_mixer_selem_id_alloca(&sid);
    snd_mixer_selem_id_set_name(sid, "Mic");
    snd_mixer_selem_id_set_index(sid, 0);
    mic = snd_mixer_find_selem(handle, sid);
    if (!mic) sys::DebugOutF("audio: %s has no \"Mic\" element", name.c_str());
    return mic != nullptr;
  }
};

struct AlsaBackend::Monitor {
  udev* context = nullptr;
  udev_monitor* monitor = nullptr;

  ~Monitor() {
    if (monitor) udev_monitor_unref(monitor);
    if (context) udev_unref(context);
  }
};

AlsaBackend::AlsaBackend(std::string sysRoot) : sysRoot_(std::move(sysRoot)) {}

AlsaBackend::~AlsaBackend() = default;

std::vector<SoundCard> AlsaBackend::ListCards() { return FindHeadsetSoundCards(sysRoot_); }

AlsaBackend::Mixer* AlsaBackend::MixerFor(const std::string& key, bool reopen) {
  int number = -1;
  // The card list is rescanned on every call; if two cards share a key, the last one in card order
  // wins.
  for (const SoundCard& c : ListCards()) {
    if (c.key == key) number = c.cardIndex;
  }
  auto it = mixers_.find(key);
  // A key that is no longer present drops its cached mixer, which closes it.
  if (number < 0) {
    if (it != mixers_.end()) mixers_.erase(it);
    return nullptr;
  }
  // The cached mixer is reused only when the key still maps to the same card number and no reopen
  // was asked for.
  if (it != mixers_.end() && it->second->cardIndex == number && !reopen) return it->second.get();
  auto mixer = std::make_unique<Mixer>();
  if (!mixer->Open(number)) {
    // Erasing also drops any older mixer for the key, so a failed reopen leaves nothing cached.
    mixers_.erase(key);
    return nullptr;
  }
  Mixer* raw = mixer.get();
  mixers_[key] = std::move(mixer);
  return raw;
}

// Runs fn on the card's mixer; a failure on a mixer opened earlier may mean
// the card was re-plugged under the same number, so the mixer is reopened
// once and fn tried again.
template <typename Fn>
bool AlsaBackend::WithMixer(const std::string& key, Fn&& fn) {
  Mixer* mixer = MixerFor(key, false);
  if (!mixer) return false;
  // Pending mixer events are processed first so the element reflects the card's current state.
  snd_mixer_handle_events(mixer->handle);
  if (fn(mixer->mic) >= 0) return true;
  mixer = MixerFor(key, true);
  return mixer && fn(mixer->mic) >= 0;
}

bool AlsaBackend::GetRange(const std::string& key, MixerSide side, MixerRange* range) {
  return WithMixer(key, [&](snd_mixer_elem_t* elem) {
    MixerRange r;
    int err;
    if (side == MixerSide::Capture) {
      // An element without volume on that side returns -1, which WithMixer treats as a failure and
      // retries. *range is written only on success, and hasDb is false when no dB range is
      // available.
      if (!snd_mixer_selem_has_capture_volume(elem)) return -1;
      err = snd_mixer_selem_get_capture_volume_range(elem, &r.rawMin, &r.rawMax);
      r.hasDb = err >= 0 && snd_mixer_selem_get_capture_dB_range(elem, &r.dbMin, &r.dbMax) >= 0;
    } else {
      if (!snd_mixer_selem_has_playback_volume(elem)) return -1;
      err = snd_mixer_selem_get_playback_volume_range(elem, &r.rawMin, &r.rawMax);
      r.hasDb = err >= 0 && snd_mixer_selem_get_playback_dB_range(elem, &r.dbMin, &r.dbMax) >= 0;
    }
    if (err >= 0) *range = r;
    return err;
  });
}

bool AlsaBackend::GetVolume(const std::string& key, MixerSide side, int channel, long* raw) {
  return WithMixer(key, [&](snd_mixer_elem_t* elem) {
    const auto ch = ChannelId(elem, side, channel);
    return side == MixerSide::Capture ? snd_mixer_selem_get_capture_volume(elem, ch, raw)
                                      : snd_mixer_selem_get_playback_volume(elem, ch, raw);
  });
}

bool AlsaBackend::SetVolume(const std::string& key, MixerSide side, int channel, long raw) {
  return WithMixer(key, [&](snd_mixer_elem_t* elem) {
    if (side == MixerSide::Capture) {
      // A negative channel sets every channel; otherwise ChannelId picks the channel, falling back
      // to front left.
      return channel < 0 ? snd_mixer_selem_set_capture_volume_all(elem, raw)
                         : snd_mixer_selem_set_capture_volume(elem, ChannelId(elem, side, channel), raw);
    }
    return channel < 0 ? snd_mixer_selem_set_playback_volume_all(elem, raw)
                       : snd_mixer_selem_set_playback_volume(elem, ChannelId(elem, side, channel), raw);
  });
}

bool AlsaBackend::GetSwitch(const std::string& key, MixerSide side, bool* on) {
  return WithMixer(key, [&](snd_mixer_elem_t* elem) {
    int value = 0;
    int err;
    if (side == MixerSide::Capture) {
      if (!snd_mixer_selem_has_capture_switch(elem)) return -1;
      // Only front left is read, and it stands for the whole switch.
      err = snd_mixer_selem_get_capture_switch(elem, SND_MIXER_SCHN_FRONT_LEFT, &value);
    } else {
      if (!snd_mixer_selem_has_playback_switch(elem)) return -1;
      err = snd_mixer_selem_get_playback_switch(elem, SND_MIXER_SCHN_FRONT_LEFT, &value);
    }
    if (err >= 0) *on = value != 0;
    return err;
  });
}

bool AlsaBackend::SetSwitch(const std::string& key, MixerSide side, bool on) {
  return WithMixer(key, [&](snd_mixer_elem_t* elem) {
    if (side == MixerSide::Capture) {
      if (!snd_mixer_selem_has_capture_switch(elem)) return -1;
      return snd_mixer_selem_set_capture_switch_all(elem, on ? 1 : 0);
    }
    if (!snd_mixer_selem_has_playback_switch(elem)) return -1;
    return snd_mixer_selem_set_playback_switch_all(elem, on ? 1 : 0);
  });
}

int AlsaBackend::ChangeFd() {
  // Created once. If udev setup fails, monitor_ stays with a null monitor and later calls return
  // -1 without trying again.
  if (!monitor_) {
    monitor_ = std::make_unique<Monitor>();
    monitor_->context = udev_new();
    if (monitor_->context) monitor_->monitor = udev_monitor_new_from_netlink(monitor_->context, "udev");
    if (monitor_->monitor) {
      // Only devices of the "sound" subsystem are reported.
      udev_monitor_filter_add_match_subsystem_devtype(monitor_->monitor, "sound", nullptr);
      if (udev_monitor_enable_receiving(monitor_->monitor) < 0) {
        udev_monitor_unref(monitor_->monitor);
        monitor_->monitor = nullptr;
      }
    }
    if (!monitor_->monitor) sys::DebugOut("audio: no udev monitor; sound cards are rescanned every few seconds");
  }
  return monitor_->monitor ? udev_monitor_get_fd(monitor_->monitor) : -1;
}

void AlsaBackend::DrainChange() {
  // Returns at once when there is no monitor. Otherwise it reads and discards every pending event;
  // their contents are not used.
  if (!monitor_ || !monitor_->monitor) return;
  while (udev_device* dev = udev_monitor_receive_device(monitor_->monitor)) udev_device_unref(dev);
}

}  // namespace audio
