"""Generator of the sample setup package: configuration, skins, languages,
profile, icon, sound, manuals and the effect switcher's plug-in folder."""
