import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { App } from './app/App';
import { isDesktopHost } from './platform';

const mode = isDesktopHost() ? 'desktop' : 'browser';
document.documentElement.dataset.host = mode;
console.info(mode === 'desktop' ? '[startup] 桌面版啟動' : '[startup] 瀏覽器版啟動:資料只存在記憶體中');

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
