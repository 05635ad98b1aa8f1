#include "services/zcloud/KeyValueStore.h"
#include "services/runtime/Answers.h"
#include "services/runtime/Events.h"
#include "services/runtime/Journal.h"
#include "services/runtime/Stores.h"
#include "foundation/log.h"
#include "foundation/notifications.h"

#include <mutex>

namespace dido
{
namespace platform
{

const char *const NSUbiquitousKeyValueStoreDidChangeExternallyNotification = "NSUbiquitousKeyValueStoreDidChangeExternallyNotification";
const char *const NSUbiquitousKeyValueStoreChangedKeysKey = "NSUbiquitousKeyValueStoreChangedKeysKey";

namespace
{

class FileStore : public KeyValueStore
{
public:
	FileStore() : path(appHomePath("Library/Mobile Documents/icloud-kvs.plist"))
	{
		std::string xml, error;
		PlistValue stored;
		if (readFile(path, xml) && plistFromXML(xml, stored, &error) && stored.kind == PlistValue::KIND_DICTIONARY)
			values = stored;
		else if (!xml.empty())
			NSLog("cloud store unreadable (%s): starting empty", error.c_str());
		values.kind = PlistValue::KIND_DICTIONARY;
	}

	bool synchronize() override
	{
		std::lock_guard<std::mutex> lock(mutex);
		journal("icloud.synchronize");
		// The answers may script synchronizes that fail, one entry per call:
		// the cloud was not reached, and what is kept here waits for it.
		bool reached = takeAnswer("icloud", "synchronize").flag(true);
		// Outside changes an earlier write could not keep are tried again.
		if (dirty)
			dirty = !writePlistFile(path, values);
		return reached && !dirty;
	}

	bool setString(const std::string &key, const std::string &value) override
	{
		std::lock_guard<std::mutex> lock(mutex);
		PlistValue entry = PlistValue::string(value);
		return changeLocked(key, &entry);
	}

	bool removeObject(const std::string &key) override
	{
		std::lock_guard<std::mutex> lock(mutex);
		return changeLocked(key, nullptr);
	}

	bool stringForKey(const std::string &key, std::string &out) override
	{
		std::lock_guard<std::mutex> lock(mutex);
		auto it = values.entries.find(key);
		if (it == values.entries.end() || it->second.kind != PlistValue::KIND_STRING)
			return false;
		out = it->second.text;
		return true;
	}

	bool objectForKey(const std::string &key, PlistValue &out) override
	{
		std::lock_guard<std::mutex> lock(mutex);
		auto it = values.entries.find(key);
		if (it == values.entries.end())
			return false;
		out = it->second;
		return true;
	}

	std::vector<std::string> keys() override
	{
		std::lock_guard<std::mutex> lock(mutex);
		std::vector<std::string> all;
		for (const auto &entry : values.entries)
			all.push_back(entry.first);
		return all;
	}

	// A change made on another device: {type = "icloud_change", set = {k = "v", ...}, remove = {"k", ...}};
	// a set value may be a string or a table (written as a dictionary of strings, as old editions saved).
	void externalChange(const Answer &event)
	{
		std::string changed;
		bool kept;
		{
			std::lock_guard<std::mutex> lock(mutex);
			for (const auto &entry : event["set"].fields)
			{
				if (entry.second.kind == Answer::KIND_TABLE)
				{
					PlistValue dict = PlistValue::dictionary();
					for (const auto &field : entry.second.fields)
						dict.entries[field.first] = PlistValue::string(field.second.str());
					values.entries[entry.first] = dict;
				}
				else
					values.entries[entry.first] = PlistValue::string(entry.second.str());
				changed += entry.first + "\n";
			}
			for (const Answer &key : event["remove"].items)
			{
				values.entries.erase(key.str());
				changed += key.str() + "\n";
			}
			// The cloud keeps these: one not written here is tried again later.
			dirty = !writePlistFile(path, values);
			kept = !dirty;
		}
		if (!kept)
			NSLog("cloud store: could not save a change made elsewhere");
		notifications::NotificationCenter::defaultCenter().post(NSUbiquitousKeyValueStoreDidChangeExternallyNotification,
			{{NSUbiquitousKeyValueStoreChangedKeysKey, changed}});
	}

private:
	// Sets (value) or removes (null) one entry and writes the file; when the
	// write fails the entry is put back as it was.
	bool changeLocked(const std::string &key, const PlistValue *value)
	{
		auto it = values.entries.find(key);
		bool had = it != values.entries.end();
		if (!had && value == nullptr)
			return true;
		PlistValue old = had ? it->second : PlistValue();
		if (value != nullptr)
			values.entries[key] = *value;
		else
			values.entries.erase(it);
		if (writePlistFile(path, values))
		{
			dirty = false;
			return true;
		}
		if (had)
			values.entries[key] = std::move(old);
		else
			values.entries.erase(key);
		return false;
	}

	const std::string path;
	std::mutex mutex;
	PlistValue values;
	bool dirty = false; // values holds changes the file lacks
};

FileStore &fileStore()
{
	static FileStore *store = new FileStore;
	return *store;
}

// Outside changes may come before the service first asks for the store.
[[maybe_unused]] const bool handlerRegistered = (registerEventHandler("icloud_change",
	[](const Answer &event) { fileStore().externalChange(event); }), true);

} // anonymous

bool KeyValueStore::hasUbiquityIdentityToken()
{
	return answers()["icloud"]["account"].flag(true);
}

KeyValueStore *KeyValueStore::defaultStore()
{
	if (!answers()["icloud"]["store"].flag(true))
		return nullptr;
	return &fileStore();
}

} // platform
} // dido
