import './styles/tokens.css';
import './styles/base.css';
import './styles/menus.css';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { App } from './app/App';
import { startPage } from './app/startup';
// Last, so that its system colours win over every component's own rules.
import './styles/forced-colors.css';

const page = startPage();

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <App initApp={page.initApp} />
  </StrictMode>,
);
