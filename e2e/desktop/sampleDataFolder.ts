// Writes a generated box of cards into a fresh profile's data folder, as the program keeps it: one card
// file per card and the board index. Used by the board's desktop tests, its benchmark and the README picture.
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { sampleBox, type SampleBoxOptions } from '../../src/app/startup/sampleBox';
import { buildCardFile } from '../../src/persistence/cardFile';
import type { Profile } from './harness';

export function dataFolderOf(profile: Profile): string {
  return join(profile.home, 'Tavik', 'vellora');
}

export async function writeSampleDataFolder(profile: Profile, options: SampleBoxOptions): Promise<void> {
  const data = dataFolderOf(profile);
  await mkdir(join(data, 'cards'), { recursive: true });
  const box = sampleBox(options);
  // A few hundred files at a time: quick, and well under the open-file limit.
  for (let i = 0; i < box.cards.length; i += 200) {
    await Promise.all(
      box.cards.slice(i, i + 200).map((card) => writeFile(join(data, 'cards', `${card.id}.md`), buildCardFile(card))),
    );
  }
  const index = { schemaVersion: 2, placements: box.placements, links: box.links, sections: [] };
  await writeFile(join(data, 'index.json'), JSON.stringify(index));
}
