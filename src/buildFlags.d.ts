/** True only in the test page's build (`vite build --mode test-page`), the one page that holds the test surface. */
declare const __TEST_PAGE__: boolean;
