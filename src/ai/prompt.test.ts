import { describe, expect, it } from 'vitest';
import { newChatMessage } from './chatStore';
import { buildChatPrompt, DEFAULT_SYSTEM } from './prompt';

const message = (role: 'user' | 'assistant', content: string, extra = {}) => ({
  ...newChatMessage(role, content),
  ...extra,
});

describe('the chat prompt', () => {
  it('keeps the system text exactly', () => {
    expect(DEFAULT_SYSTEM.split('\n')).toHaveLength(72);
    expect(DEFAULT_SYSTEM).toHaveLength(1430);
    expect(DEFAULT_SYSTEM.split('\n')[71]).toBe(
      '技術註記:對話中如果有附上「源卡片」就以該卡為主體;如果有附上「相關卡片」可在合適時機用 [[卡片標籤]] 標註(例如 [[ab12cd]])。一律用繁體中文台灣用語。',
    );
  });

  it('assembles every section in order', () => {
    const prompt = buildChatPrompt({
      question: '這是什麼?',
      sourceCardMd: { id: 'c1', md: '# 源\n內容' },
      sourceCardsMd: [
        { id: 'abcdef-12', md: '甲' },
        { id: 'x', md: '乙' },
      ],
      context: { contextText: '### 卡片 [aaaaaa] 相關\n相關\n', citations: [] },
      history: [message('user', '先前的問題'), message('assistant', '先前的\n回答')],
    });
    expect(prompt).toBe(
      [
        DEFAULT_SYSTEM,
        '',
        '[源卡片(問題的主體)]',
        '# 源\n內容',
        '',
        '[源卡片(共 2 張,問題的主體)]',
        '--- 卡片 abcdef ---',
        '甲',
        '--- 卡片 x ---',
        '乙',
        '',
        '[相關卡片]',
        '### 卡片 [aaaaaa] 相關\n相關\n',
        '',
        '[對話歷史]',
        'User: 先前的問題',
        'Assistant: 先前的\n回答',
        '',
        'User: 這是什麼?',
        'Assistant:',
      ].join('\n'),
    );
  });

  it('leaves out empty sections and ends with "Assistant:"', () => {
    const prompt = buildChatPrompt({
      question: 'q',
      context: { contextText: ' \n', citations: [] },
      sourceCardsMd: [],
    });
    expect(prompt).toBe(`${DEFAULT_SYSTEM}\n\nUser: q\nAssistant:`);
  });

  it.each([
    [3, 2666],
    [20, 400],
    [40, 400],
  ])('cuts each of %i selected cards to %i characters', (n, each) => {
    const cards = Array.from({ length: n }, (_, i) => ({ id: `card${i}`, md: '字'.repeat(3000) }));
    const lines = buildChatPrompt({ question: 'q', sourceCardsMd: cards }).split('\n');
    const bodies = lines.filter((line) => line.startsWith('字'));
    expect(bodies).toHaveLength(n);
    expect(bodies.every((body) => body.length === each)).toBe(true);
  });

  it('cuts a single source card to 2,000 characters without splitting a pair', () => {
    const md = '字'.repeat(1999) + '😀';
    expect(buildChatPrompt({ question: 'q', sourceCardMd: { id: 'c', md } })).toContain(`\n${'字'.repeat(1999)}\n\n`);
  });

  it('keeps the good messages among the last ten', () => {
    const history = Array.from({ length: 12 }, (_, i) => message(i % 2 ? 'assistant' : 'user', `m${i}`));
    history[11] = message('assistant', '半截', { error: '已取消', streaming: false });
    const withFailure = buildChatPrompt({ question: 'q', history }).split('\n');
    const shown = withFailure.filter((line) => /^(User|Assistant): m/.test(line));
    expect(shown).toEqual([
      'User: m2',
      'Assistant: m3',
      'User: m4',
      'Assistant: m5',
      'User: m6',
      'Assistant: m7',
      'User: m8',
      'Assistant: m9',
      'User: m10',
    ]);

    const nothingGood = [message('user', '  '), message('assistant', '串流中', { streaming: true })];
    expect(buildChatPrompt({ question: 'q', history: nothingGood })).not.toContain('[對話歷史]');
  });
});
