#pragma once

#include "modules/filesystem/physfs/Filesystem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

// A live filesystem module over real folders in a fresh temporary tree:
// <root>/home is the application home, <root>/game the game source folder.
class FilesystemTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		char tmpl[] = "/tmp/dido-fs-XXXXXX";
		ASSERT_NE(mkdtemp(tmpl), nullptr);
		root = tmpl;
		home = root + "/home";
		game = root + "/game";
		mkdir(home.c_str(), 0755);
		mkdir(game.c_str(), 0755);
		setenv("DIDO_APP_HOME", home.c_str(), 1);

		fs = newModule();
		fs->init("dido");
	}

	void TearDown() override
	{
		if (fs != nullptr)
			fs->release();
		fs = nullptr;
		run("rm -rf '" + root + "'");
	}

	// Registered as the live module, as the Lua opener would.
	static dido::filesystem::physfs::Filesystem *newModule()
	{
		auto *m = new dido::filesystem::physfs::Filesystem();
		dido::Module::registerInstance(m);
		return m;
	}

	std::string appdata() const { return home + "/Library/Application Support"; }

	static int run(const std::string &command) { return system(command.c_str()); }

	static void put(const std::string &path, const std::string &contents)
	{
		std::string dir = path.substr(0, path.rfind('/'));
		run("mkdir -p '" + dir + "'");
		std::ofstream out(path, std::ios::binary);
		out << contents;
	}

	static std::string get(const std::string &path)
	{
		std::ifstream in(path, std::ios::binary);
		std::stringstream ss;
		ss << in.rdbuf();
		return ss.str();
	}

	static bool present(const std::string &path)
	{
		struct stat st;
		return stat(path.c_str(), &st) == 0;
	}

	// Zips the contents of dir into archive; level 0 stores, 9 deflates.
	static void zip(const std::string &dir, const std::string &archive, int level)
	{
		ASSERT_EQ(run("cd '" + dir + "' && zip -q -r -" + std::to_string(level) + " '" + archive + "' ."), 0);
	}

	std::string root, home, game;
	dido::filesystem::physfs::Filesystem *fs = nullptr;
};
