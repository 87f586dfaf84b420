import './styles/tokens.css';
import './styles/base.css';
import './styles/menus.css';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { App } from './app/App';
import { drawsBackdropBlur, isDesktopHost } from './platform';
import { installAccent } from './session/accentStore';
import { installTheme } from './session/themeStore';
import { installSourcePaneHeight } from './session/uiStore';
// Last, so that its system colours win over every component's own rules.
import './styles/forced-colors.css';

// Before the first render, so the page never shows the other theme for a frame.
installTheme();
installAccent();
installSourcePaneHeight();

const mode = isDesktopHost() ? 'desktop' : 'browser';
document.documentElement.dataset.host = mode;
document.documentElement.classList.toggle('vellora-no-blur', !drawsBackdropBlur());
console.info(mode === 'desktop' ? '[startup] 桌面版啟動' : '[startup] 瀏覽器版啟動:資料只存在記憶體中');

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
