// @vitest-environment happy-dom
import { render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import * as cardIcons from './icons';
import * as toolbarIcons from './toolbarIcons';
import type { IconProps } from './svgIcon';

const families = [
  ['toolbar', toolbarIcons, '16', '1.8'],
  ['card', cardIcons, '14', '2'],
] as const;

describe.each(families)('the %s icons', (_, icons, size, stroke) => {
  const entries = Object.entries(icons) as [string, (props: IconProps) => React.ReactElement][];

  it.each(entries)('%s draws in the text colour at its family size, hidden from assistive technology', (_, Icon) => {
    const svg = render(<Icon />).container.querySelector('svg')!;
    expect(svg.getAttribute('width')).toBe(size);
    expect(svg.getAttribute('height')).toBe(size);
    expect(svg.getAttribute('stroke')).toBe('currentColor');
    expect(svg.getAttribute('stroke-width')).toBe(stroke);
    expect(svg.getAttribute('aria-hidden')).toBe('true');
    expect(svg.childElementCount).toBeGreaterThan(0);
  });

  it('take the caller’s drawing attributes over their own', () => {
    const [, Icon] = entries[0]!;
    const svg = render(<Icon width={18} height={18} className="vellora-x" />).container.querySelector('svg')!;
    expect([svg.getAttribute('width'), svg.getAttribute('height'), svg.getAttribute('class')]).toEqual([
      '18',
      '18',
      'vellora-x',
    ]);
  });
});
